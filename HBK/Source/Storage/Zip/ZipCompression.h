#pragma once

#include "Base/Types.h"

#include <memory>

namespace VARO {

class ZipFileHeader;

// Raw deflate (no zlib header) of member data, level 9, memory level 9.
class ZipCompression
{
public:
    struct Compressed
    {
        u16 method = 0;
        u32 crc32 = 0;
        u32 compressedSize = 0;
        // The deflated bytes; null when the member is stored as it is.
        std::unique_ptr<u8[]> block;
    };

    // Compresses the member's data in memory; stores it when compression
    // does not pay or fails. The CRC-32 is always of the whole data.
    static Compressed Deflate(const ZipFileHeader& member);
    // Expands `compressed` into segments appended to the member (which has
    // none yet) as the output arrives; true only when the stream ended
    // exactly at the member's size.
    static bool Inflate(const u8* compressed, u32 compressedSize, ZipFileHeader& member);
};

} // namespace VARO
