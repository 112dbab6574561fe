#pragma once

#include "Base/Types.h"

namespace VARO {

// A four-character code as one number, first character in the most
// significant byte: FourCharCode("UPDR") == 0x55504452.
constexpr u32 FourCharCode(const char (&code)[5])
{
    return (static_cast<u32>(static_cast<u8>(code[0])) << 24) |
           (static_cast<u32>(static_cast<u8>(code[1])) << 16) |
           (static_cast<u32>(static_cast<u8>(code[2])) << 8) | static_cast<u32>(static_cast<u8>(code[3]));
}

} // namespace VARO
