#pragma once

#include "Base/Types.h"

namespace VARO {

// The 16-byte identifier of a physics interface, compared byte for byte.
struct InterfaceId
{
    u8 bytes[16] = {};

    // Reads the usual 8-4-4-4-12 hexadecimal text; the digits give the bytes in memory
    // order, first byte first. The texts are our own constants, never outside input.
    static InterfaceId FromText(const char* text);

    bool operator==(const InterfaceId& other) const;
};

} // namespace VARO
