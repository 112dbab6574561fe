#pragma once

#include "Base/Types.h"
#include "Storage/Zok/ChunkType.h"

namespace VARO {

// The 20-byte big-endian header at the start of every chunk.
struct ChunkHeader
{
    static constexpr u32 Size = 20;
    // Flag bit 0: the chunk holds raw bytes, not child chunks.
    static constexpr u32 DataFlag = 0x1;

    ChunkType type;
    u64 totalSize = 0;
    u32 flags = 0;
    u32 reserved = 0;

    bool IsData() const { return (flags & DataFlag) != 0; }

    void Parse(const u8 (&bytes)[Size]);
    void Serialize(u8 (&bytes)[Size]) const;
};

} // namespace VARO
