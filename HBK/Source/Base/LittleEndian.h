#pragma once

#include "Base/Types.h"

namespace VARO {

// Little-endian fields of binary formats, read and written byte by byte so that
// neither the machine's byte order nor alignment matters.
class LittleEndian
{
public:
    static u16 Read16(const u8* bytes) { return static_cast<u16>(bytes[0] | (bytes[1] << 8)); }

    static u32 Read32(const u8* bytes)
    {
        return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
               (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24);
    }

    static void Write16(u8* bytes, u16 value)
    {
        bytes[0] = static_cast<u8>(value);
        bytes[1] = static_cast<u8>(value >> 8);
    }

    static void Write32(u8* bytes, u32 value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<u8>(value >> (8 * i));
    }
};

} // namespace VARO
