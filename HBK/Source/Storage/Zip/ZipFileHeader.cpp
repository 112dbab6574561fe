/*
 * Holds a member's uncompressed data as a list of heap blocks and gives byte access across their
 * borders. AppendCapacity adds blocks at the end and TrimSegments removes them from the end, so
 * offsets stay contiguous and ascending; the copying, clearing and checksum loops depend on that.
 * Each block is also counted in totals shared by the whole process.
 */
#include "Storage/Zip/ZipFileHeader.h"

#include "Storage/Zip/ZipCrc32.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace VARO {

namespace {

// Below this a refused block is not split further.
constexpr u64 SmallestSplitBlockZipFileHeader = 16383;
// Deflate cannot expand data by more than this factor.
constexpr u64 DeflateLargestRatio = 1032;

std::atomic<u64> heldBlockBytes{0};
std::atomic<u64> peakBlockBytes{0};

// Adds the block to the running total and raises the peak if needed. A failed exchange reloads
// peak, so the loop ends once this total is stored or another thread has recorded one at least as
// high.
void CountBlock(u64 size)
{
    const u64 held = heldBlockBytes.fetch_add(size) + size;
    u64 peak = peakBlockBytes.load();
    while (held > peak && !peakBlockBytes.compare_exchange_weak(peak, held))
    {
    }
}

void UncountBlock(u64 size)
{
    heldBlockBytes.fetch_sub(size);
}

} // namespace

u64 ZipFileHeader::GetPeakBlockBytes()
{
    return peakBlockBytes.load();
}

// The new peak starts at what is held now, not at zero, because those blocks still count.
void ZipFileHeader::ResetPeakBlockBytes()
{
    peakBlockBytes.store(heldBlockBytes.load());
}

ZipFileHeader::~ZipFileHeader()
{
    FreeSegments();
}

bool ZipFileHeader::HasPlausibleSizes() const
{
    if (method == MethodStored)
        return compressedSize == uncompressedSize;
    // Ten compressed bytes may claim at most 10 * 1032 + 1024 = 11344 bytes. The 64-bit product
    // cannot overflow.
    return u64(uncompressedSize) <= u64(compressedSize) * DeflateLargestRatio + 1024;
}

u64 ZipFileHeader::GetCapacity() const
{
    if (segments.IsEmpty())
        return 0;
    const FileDataSegment& last = segments.GetLast();
    return u64(last.offset) + last.length;
}

bool ZipFileHeader::AppendCapacity(u64 size)
{
    // Rounds up to whole granules: 1 byte becomes 8192, and 8193 become 16384. The sum with the
    // present capacity must fit the 32-bit segment offsets.
    const u64 rounded = (size + SegmentGranularity - 1) / SegmentGranularity * SegmentGranularity;
    if (GetCapacity() + rounded > UINT32_MAX)
        return false;
    return AllocateBlocks(rounded);
}

bool ZipFileHeader::AllocateBlocks(u64 size)
{
    if (AllocateBlock(size))
        return true;
    if (size < SmallestSplitBlockZipFileHeader)
        return false;
    // When one large block cannot be had, try two halves (recursively).
    const u64 half = ((size / 2) + 1023) / 1024 * 1024;
    // A refused 32768 becomes two requests for 16384, each of which may split into 8192 but no
    // further. If a later piece fails, the blocks already obtained stay in the list.
    return AllocateBlocks(half) && AllocateBlocks(half);
}

bool ZipFileHeader::AllocateBlock(u64 size)
{
    // Not cleared: loading overwrites the bytes, and growing clears what it adds.
    u8* block = static_cast<u8*>(std::malloc(size));
    if (block == nullptr)
        return false;
    CountBlock(size);
    FileDataSegment segment;
    // Taken before the append, while the capacity is still the end of the previous block.
    segment.offset = static_cast<u32>(GetCapacity());
    segment.length = static_cast<u32>(size);
    segment.data = block;
    segment.owned = true;
    segments.Append(segment);
    return true;
}

void ZipFileHeader::TrimSegments(u64 size)
{
    // Works from the end, so no gap can arise. A block that merely contains the boundary stays
    // whole: with blocks at 0 and 8192, size 8192 drops the second and 8193 keeps both. Blocks not
    // owned are unlinked without being freed.
    while (!segments.IsEmpty() && segments.GetLast().offset >= size)
    {
        if (segments.GetLast().owned)
        {
            UncountBlock(segments.GetLast().length);
            std::free(segments.GetLast().data);
        }
        segments.RemoveLast();
    }
}

void ZipFileHeader::FreeSegments()
{
    TrimSegments(0);
}

void ZipFileHeader::CopyOut(u64 position, u64 count, void* buffer) const
{
    u8* target = static_cast<u8*>(buffer);
    for (const FileDataSegment& segment : segments)
    {
        if (count == 0)
            break;
        const u64 end = u64(segment.offset) + segment.length;
        if (position >= end)
            continue;
        // With 8192-byte blocks, 500 bytes from position 8000 take 192 from the first block and
        // 308 from the second. The range must lie within the capacity, since bytes beyond the last
        // block are skipped without any report.
        const u64 inside = position - segment.offset;
        const u64 piece = std::min(count, segment.length - inside);
        std::memcpy(target, segment.data + inside, piece);
        target += piece;
        position += piece;
        count -= piece;
    }
}

void ZipFileHeader::CopyIn(u64 position, u64 count, const void* data)
{
    const u8* source = static_cast<const u8*>(data);
    for (FileDataSegment& segment : segments)
    {
        if (count == 0)
            break;
        const u64 end = u64(segment.offset) + segment.length;
        if (position >= end)
            continue;
        const u64 inside = position - segment.offset;
        const u64 piece = std::min(count, segment.length - inside);
        std::memcpy(segment.data + inside, source, piece);
        source += piece;
        position += piece;
        count -= piece;
    }
}

void ZipFileHeader::Zero(u64 from, u64 to)
{
    for (FileDataSegment& segment : segments)
    {
        // Clips the half-open range to this block; blocks outside it give start >= end and are
        // left alone.
        const u64 start = std::max<u64>(from, segment.offset);
        const u64 end = std::min<u64>(to, u64(segment.offset) + segment.length);
        if (start < end)
            std::memset(segment.data + (start - segment.offset), 0, end - start);
    }
}

u32 ZipFileHeader::ComputeCrc() const
{
    u32 crc = ZipCrc32::Start;
    u64 outstanding = uncompressedSize;
    for (const FileDataSegment& segment : segments)
    {
        if (outstanding == 0)
            break;
        // Capacity is rounded up, so the last block may hold bytes past the member's size that
        // must not enter the checksum.
        const u64 piece = std::min<u64>(outstanding, segment.length);
        crc = ZipCrc32::Update(crc, segment.data, piece);
        outstanding -= piece;
    }
    return ZipCrc32::Finish(crc);
}

} // namespace VARO
