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

// Hands out the member's memory as inflate fills it. Blocks are allocated in
// steps that grow with the output already produced, so a member that claims
// far more than its stream holds gets memory only for what the stream holds,
// while a genuine large member needs few allocations.
class GrowingOutput
{
public:
    explicit GrowingOutput(ZipFileHeader& inflatedMember) : member(inflatedMember) {}

    // The writable bytes at `produced`, allocating the next step when needed.
    bool NextRoom(u64 produced, u64 expected, u8*& target, u64& room)
    {
        if (member.GetCapacity() <= produced)
        {
            const u64 step = std::min(expected - produced, std::max(FirstInflateStep, produced));
            if (!member.AppendCapacity(step))
                return false;
        }
        while (segment < member.segments.GetSize() &&
               u64(member.segments[segment].offset) + member.segments[segment].length <= produced)
            ++segment;
        if (segment == member.segments.GetSize())
            return false;
        const ZipFileHeader::FileDataSegment& current = member.segments[segment];
        const u64 inside = produced - current.offset;
        target = current.data + inside;
        room = std::min<u64>(current.length - inside, expected - produced);
        return true;
    }

    void Produced(const u8*, u64) {}

private:
    static constexpr u64 FirstInflateStep = 65536;

    ZipFileHeader& member;
    u32 segment = 0;
};

// The caller's buffer of the whole size; the CRC-32 follows the output.
class FixedOutput
{
public:
    explicit FixedOutput(u8* buffer) : data(buffer) {}

    bool NextRoom(u64 produced, u64 expected, u8*& target, u64& room)
    {
        target = data + produced;
        room = expected - produced;
        return true;
    }

    void Produced(const u8* bytes, u64 count) { crc = ZipCrc32::Update(crc, bytes, count); }

    u32 crc = ZipCrc32::Start;

private:
    u8* data;
};

// One small window used over and over; only the CRC-32 of the output is kept.
class WindowOutput
{
public:
    bool NextRoom(u64 produced, u64 expected, u8*& target, u64& room)
    {
        if (!window)
            window.reset(new (std::nothrow) u8[WindowSize]);
        if (!window)
            return false;
        target = window.get();
        room = std::min<u64>(WindowSize, expected - produced);
        return true;
    }

    void Produced(const u8* bytes, u64 count) { crc = ZipCrc32::Update(crc, bytes, count); }

    u32 crc = ZipCrc32::Start;

private:
    static constexpr u64 WindowSize = 65536;
    std::unique_ptr<u8[]> window;
};

constexpr u64 InputChunkSize = 65536;

// Runs inflate over the member's stream, read from `input` a chunk at a time, into the
// room `output` hands out. True only when the stream ends exactly at `expected` bytes;
// output beyond that ends the run at once.
template <class Output>
bool InflateStream(const ZipCompression::Input& input, u32 compressedSize, u64 expected, Output& output)
{
    std::unique_ptr<u8[]> chunk(new (std::nothrow) u8[InputChunkSize]);
    z_stream stream{};
    if (!chunk || inflateInit2(&stream, RawDeflateWindowBits) != Z_OK)
        return false;
    u64 consumed = 0;
    // Output past the declared size lands here and fails the run.
    u8 beyondEnd = 0;
    bool ended = false;
    for (;;)
    {
        if (stream.avail_in == 0 && consumed < compressedSize)
        {
            const u64 piece = std::min<u64>(InputChunkSize, compressedSize - consumed);
            if (!input(consumed, piece, chunk.get()))
                break;
            stream.next_in = chunk.get();
            stream.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        u8* target = &beyondEnd;
        u64 room = 1;
        if (stream.total_out < expected && !output.NextRoom(stream.total_out, expected, target, room))
            break;
        const uInt offered = static_cast<uInt>(std::min<u64>(room, UINT32_MAX));
        stream.next_out = target;
        stream.avail_out = offered;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (stream.total_out > expected)
            break;
        output.Produced(target, offered - stream.avail_out);
        if (result == Z_STREAM_END)
        {
            ended = true;
            break;
        }
        if (result != Z_OK)
            break;
    }
    const bool complete = ended && stream.total_out == expected;
    inflateEnd(&stream);
    return complete;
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

bool ZipCompression::Inflate(const Input& input, u32 compressedSize, ZipFileHeader& member)
{
    GrowingOutput output(member);
    return InflateStream(input, compressedSize, member.uncompressedSize, output);
}

bool ZipCompression::InflateInto(const Input& input, u32 compressedSize, u8* output, u32 size, u32& crc)
{
    FixedOutput fixed(output);
    if (!InflateStream(input, compressedSize, size, fixed))
        return false;
    crc = ZipCrc32::Finish(fixed.crc);
    return true;
}

bool ZipCompression::InflateCrc(const Input& input, u32 compressedSize, u32 size, u32& crc)
{
    WindowOutput window;
    if (!InflateStream(input, compressedSize, size, window))
        return false;
    crc = ZipCrc32::Finish(window.crc);
    return true;
}

} // namespace VARO
