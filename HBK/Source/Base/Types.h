#pragma once

#include <cstdint>

namespace VARO {

// The original program was 32-bit: its "long" types are 32 bits wide everywhere.
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

// One UTF-16 code unit; a distinct type so that it never reads as a number.
using UniChar = char16_t;

} // namespace VARO
