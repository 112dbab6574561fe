/*
 * Holds the nodes of the memory volume and the bytes of its files. Segments follow each other
 * without gaps from position 0, so the last one gives the capacity, which Resize keeps at or above
 * the size. Reading, writing and zeroing go through VisitRange, which is bounded by the blocks and
 * not by the size. Callers therefore keep ranges within GetSize, and call Resize before writing
 * past the end.
 */
#include "Storage/MemoryDirectoryNode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace VARO {

namespace {

constexpr u32 GrowthUnit = 8192;
constexpr u32 SplitUnit = 1024;
constexpr u32 SmallestSplitBlock = 2047;

u64 RoundUp(u64 value, u64 unit)
{
    // 10000 with unit 8192 gives 18191 / 8192 = 2 units, so 16384.
    return (value + unit - 1) / unit * unit;
}

} // namespace

MemoryDirectoryNode::MemoryDirectoryNode(const String& elementName, MemoryDirectoryNode* parentNode,
                                         bool isDirectory)
    : name(elementName), parent(parentNode), attributes(AttributeReadable | AttributeWritable)
{
    if (isDirectory)
        attributes |= AttributeDirectory;
    // A node without a parent, the top of a tree, does not start out removable.
    if (parentNode != nullptr)
        attributes |= AttributeRemovable;
}

MemoryDirectoryNode* MemoryDirectoryNode::FindChild(const String& childName)
{
    RefPointer<MemoryDirectoryNode>* child = children.Lookup(childName);
    return child != nullptr ? child->Get() : nullptr;
}

MemoryDirectoryNode* MemoryDirectoryNode::AddChild(const String& childName, bool isDirectory)
{
    // The child map owns the new node; the returned pointer and the child's link to its parent are
    // not counted references.
    RefPointer<MemoryDirectoryNode> child = Make<MemoryDirectoryNode>(childName, this, isDirectory);
    children.Insert(childName, child);
    return child.Get();
}

bool MemoryDirectoryNode::CanOpen(const OpenMode& mode) const
{
    // A borrowed block belongs to the caller and is read-only to us.
    if ((mode & ModeWrite) != 0 && ((attributes & AttributeWritable) == 0 || HasBorrowedBytes()))
        return false;
    return handles.Allows(mode);
}

u32 MemoryDirectoryNode::GetCapacity() const
{
    if (segments.empty())
        return 0;
    const FileDataSegment& last = segments.back();
    return last.start + last.length;
}

bool MemoryDirectoryNode::AddBlocks(u32 length)
{
    const u64 start = GetCapacity();
    if (start + length > UINT32_MAX)
        return false;
    u8* block = new (std::nothrow) u8[length]();
    if (block == nullptr)
    {
        if (length < SmallestSplitBlock)
            return false;
        // When memory is too fragmented for one block, two smaller ones are tried: 8192 becomes
        // 4096, then 2048, then 1024, where a failure is final. Blocks added before such a failure
        // stay as spare capacity.
        const u32 half = static_cast<u32>(RoundUp(length / 2 + length % 2, SplitUnit));
        return AddBlocks(half) && AddBlocks(half);
    }
    FileDataSegment segment;
    segment.start = static_cast<u32>(start);
    segment.length = length;
    segment.data = block;
    segment.ownedBlock.reset(block);
    segments.push_back(std::move(segment));
    return true;
}

bool MemoryDirectoryNode::Resize(u32 newSize)
{
    if (newSize == size)
        return true;
    if (newSize > size)
    {
        if (newSize > GetCapacity())
        {
            // Growing from 0 to 10000 adds 16384 bytes, so a later growth to 16000 needs no new
            // block.
            const u64 wanted = RoundUp(static_cast<u64>(newSize) - size, GrowthUnit);
            if (wanted > UINT32_MAX || !AddBlocks(static_cast<u32>(wanted)))
                return false;
            if (newSize > GetCapacity())
                return false;
        }
        // Spare capacity may still hold bytes from before a shrink.
        ZeroBytes(size, newSize);
    }
    else
    {
        // Only whole blocks past the new end are freed. With blocks starting at 0 and 16384,
        // shrinking to 16384 drops the second, while 16385 keeps both.
        while (!segments.empty() && segments.back().start >= newSize)
            segments.pop_back();
    }
    size = newSize;
    return true;
}

template <class Visit> void MemoryDirectoryNode::VisitRange(u32 position, u32 count, Visit visit) const
{
    // Finds the first segment starting after the position; the one before it holds the position.
    // With segments at 0 and 16384, 10 bytes from 16380 are visited as 4 and then 6. The position
    // must not lie beyond the capacity, or the unsigned piece length would wrap.
    auto segment = std::upper_bound(segments.begin(), segments.end(), position,
                                    [](u32 at, const FileDataSegment& s) { return at < s.start; });
    if (segment == segments.begin())
        return;
    --segment;
    u64 done = 0;
    while (done < count && segment != segments.end())
    {
        const u32 offset = static_cast<u32>(position + done - segment->start);
        const u32 piece = static_cast<u32>(std::min<u64>(segment->length - offset, count - done));
        visit(segment->data + offset, done, piece);
        done += piece;
        ++segment;
    }
}

void MemoryDirectoryNode::ReadBytes(u32 position, u32 count, void* out) const
{
    u8* target = static_cast<u8*>(out);
    VisitRange(position, count,
               [target](const u8* bytes, u64 done, u32 piece) { std::memcpy(target + done, bytes, piece); });
}

void MemoryDirectoryNode::WriteBytes(u32 position, u32 count, const void* in)
{
    const u8* source = static_cast<const u8*>(in);
    VisitRange(position, count,
               [source](u8* bytes, u64 done, u32 piece) { std::memcpy(bytes, source + done, piece); });
}

void MemoryDirectoryNode::ZeroBytes(u32 from, u32 to)
{
    if (to > from)
        VisitRange(from, to - from, [](u8* bytes, u64, u32 piece) { std::memset(bytes, 0, piece); });
}

void MemoryDirectoryNode::Borrow(const void* bytes, u32 count)
{
    // Blocks held so far are freed. The caller's bytes must outlive their use here, since only the
    // pointer is kept.
    segments.clear();
    FileDataSegment segment;
    segment.length = count;
    // Never written through: CanOpen refuses writers on borrowed bytes.
    segment.data = const_cast<u8*>(static_cast<const u8*>(bytes));
    segments.push_back(std::move(segment));
    size = count;
}

bool MemoryDirectoryNode::HasBorrowedBytes() const
{
    for (const FileDataSegment& segment : segments)
    {
        if (!segment.ownedBlock)
            return true;
    }
    return false;
}

} // namespace VARO
