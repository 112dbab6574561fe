#pragma once

#include "Base/Types.h"

#include <functional>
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
    // Reads `size` compressed bytes from `position` (counted from the start of the
    // member's data) into `buffer`. Inflation asks for a chunk at a time, so no member's
    // compressed data is ever held whole.
    using Input = std::function<bool(u64 position, u64 size, u8* buffer)>;

    // Expands the member's stream into segments appended to the member (which has none
    // yet) as the output arrives; true only when the stream ended exactly at the member's
    // size.
    [[nodiscard]] static bool Inflate(const Input& input, u32 compressedSize, ZipFileHeader& member);
    // Expands the stream straight into `output`, which holds exactly `size` bytes; the
    // CRC-32 of what came out goes to `crc`. True only when the stream ended exactly there.
    [[nodiscard]] static bool InflateInto(const Input& input, u32 compressedSize, u8* output, u32 size,
                                          u32& crc);
    // Expands the stream through a small window, keeping nothing but the CRC-32 of the
    // output; for checking a member without holding its data.
    [[nodiscard]] static bool InflateCrc(const Input& input, u32 compressedSize, u32 size, u32& crc);
};

} // namespace VARO
