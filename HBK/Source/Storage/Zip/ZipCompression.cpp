#include "Storage/Zip/ZipCompression.h"

#include "Storage/Zip/ZipCrc32.h"
#include "Storage/Zip/ZipFileHeader.h"

#include <algorithm>
#include <new>
#include <zlib.h>

namespace VARO {

namespace {

constexpr int RawDeflateWindowBits = -15;
constexpr int CompressionLevel = 9;
constexpr int MemoryLevel = 9;

// Deflates into `output` (of the data's size); false when the result would
// not fit or zlib fails.
bool DeflateInto(const ZipFileHeader& member, u8* output, u32& compressedSize, u32& crc)
{
    z_stream stream{};
    if (deflateInit2(&stream, CompressionLevel, Z_DEFLATED, RawDeflateWindowBits, MemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    stream.next_out = output;
    stream.avail_out = member.uncompressedSize;
    u64 outstanding = member.uncompressedSize;
    bool ended = false;
    bool failed = false;
    for (const ZipFileHeader::FileDataSegment& segment : member.segments)
    {
        if (outstanding == 0 || ended || failed)
            break;
        const u32 piece = static_cast<u32>(std::min<u64>(outstanding, segment.length));
        crc = ZipCrc32::Update(crc, segment.data, piece);
        outstanding -= piece;
        const int flush = outstanding == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = segment.data;
        stream.avail_in = piece;
        for (;;)
        {
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_END)
            {
                ended = true;
                break;
            }
            if (result < 0 && result != Z_BUF_ERROR)
            {
                failed = true;
                break;
            }
            if (stream.avail_out == 0)
            {
                // Compressed form no smaller than the data: store it.
                failed = true;
                break;
            }
            if (stream.avail_in == 0 && flush == Z_NO_FLUSH)
                break;
        }
    }
    compressedSize = static_cast<u32>(stream.total_out);
    deflateEnd(&stream);
    return ended && !failed;
}

} // namespace

ZipCompression::Compressed ZipCompression::Deflate(const ZipFileHeader& member)
{
    Compressed result;
    result.method = ZipFileHeader::MethodStored;
    if (member.uncompressedSize == 0)
        return result;

    std::unique_ptr<u8[]> output(new (std::nothrow) u8[member.uncompressedSize]);
    u32 crc = ZipCrc32::Start;
    u32 compressedSize = 0;
    if (output && DeflateInto(member, output.get(), compressedSize, crc))
    {
        result.method = ZipFileHeader::MethodDeflated;
        result.compressedSize = compressedSize;
        result.block = std::move(output);
        result.crc32 = ZipCrc32::Finish(crc);
        return result;
    }
    result.compressedSize = member.uncompressedSize;
    result.crc32 = member.ComputeCrc();
    return result;
}

bool ZipCompression::Inflate(const u8* compressed, u32 compressedSize, ZipFileHeader& member)
{
    z_stream stream{};
    if (inflateInit2(&stream, RawDeflateWindowBits) != Z_OK)
        return false;
    stream.next_in = const_cast<u8*>(compressed);
    stream.avail_in = compressedSize;
    u64 outstanding = member.uncompressedSize;
    int result = Z_OK;
    for (ZipFileHeader::FileDataSegment& segment : member.segments)
    {
        if (outstanding == 0 || result == Z_STREAM_END)
            break;
        const u32 piece = static_cast<u32>(std::min<u64>(outstanding, segment.length));
        outstanding -= piece;
        const int flush = outstanding == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_out = segment.data;
        stream.avail_out = piece;
        do
        {
            result = inflate(&stream, flush);
        } while (result == Z_OK && stream.avail_out > 0 && stream.avail_in > 0);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
    }
    const bool complete = result == Z_STREAM_END && stream.total_out == member.uncompressedSize;
    inflateEnd(&stream);
    return complete;
}

} // namespace VARO
