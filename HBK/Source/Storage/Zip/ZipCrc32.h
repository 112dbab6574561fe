#pragma once

#include "Base/Types.h"

namespace VARO {

// The CRC-32 of the zip format (polynomial 0xEDB88320, as zlib's).
// A running value starts at Start and is complemented by Finish.
class ZipCrc32
{
public:
    static constexpr u32 Start = 0xFFFFFFFFu;

    static u32 Update(u32 crc, const void* bytes, u64 count);
    static u32 Finish(u32 crc) { return ~crc; }
    // The finished CRC-32 of one block.
    static u32 Compute(const void* bytes, u64 count) { return Finish(Update(Start, bytes, count)); }
};

} // namespace VARO
