/*
 * Treats each chunk as a window into its parent's data. ReadAt, WriteAt and MoveData take
 * positions relative to the parent's data and pass them up one level at a time, adding the
 * parent's data start on the way; ReadData and WriteData count from the chunk's own data. Resizing
 * a chunk also resizes its ancestors and moves what lies behind it. Two records about children
 * must follow such moves: a cache of headers, which is dropped, and a map of open children by
 * offset, which is shifted.
 */
#include "Storage/Zok/ZokkChunk.h"

#include "Storage/File.h"

#include <algorithm>
#include <cstdint>

namespace VARO {

namespace {

constexpr u64 ZeroBlockSize = 0x10000;

} // namespace

ZokkChunk::ZokkChunk(u64 sizeOfHeader, ZokkFile* owningArchive)
    : headerSize(sizeOfHeader), archive(owningArchive)
{
    // A chunk made this way starts with its header alone and no data.
    header.totalSize = sizeOfHeader;
}

ZokkChunk::ZokkChunk(const ChunkHeader& chunkHeader, ZokkChunk* parentChunk, u64 chunkOffset)
    : header(chunkHeader), headerSize(ChunkHeader::Size), parent(parentChunk), archive(parentChunk->archive),
      offset(chunkOffset)
{
}

ZokkChunk::~ZokkChunk()
{
    if (!parent)
        return;
    // The map holds plain pointers, so a chunk has to take itself out when it dies. The comparison
    // covers a child that was never entered, such as one whose header could not be written in
    // CreateChild.
    ZokkChunk** entry = parent->openChildren.Lookup(offset);
    if (entry != nullptr && *entry == this)
        parent->openChildren.Erase(offset);
}

RefPointer<ZokkChunk> ZokkChunk::CreateChild(const ChunkType& type, u32 flags, const u64* dataSize)
{
    if (IsData())
        return nullptr;
    const u64 requested = dataSize != nullptr ? *dataSize : 0;
    // The new child goes behind the existing data, so the old data size is its offset.
    const u64 old = GetDataSize();
    if (requested > UINT64_MAX / 2 - ChunkHeader::Size - header.totalSize)
        return nullptr;
    const u64 total = ChunkHeader::Size + requested;
    // Space is made first: the header and the zeros written below then land inside this chunk's
    // data.
    if (!SetDataSize(old + total))
        return nullptr;

    ChunkHeader childHeader;
    childHeader.type = type;
    childHeader.totalSize = total;
    childHeader.flags = flags;
    RefPointer<ZokkChunk> child(new ZokkChunk(childHeader, this, old));
    if (!child->WriteHeader())
        return nullptr;
    openChildren.Insert(old, child.Get());
    // Growing leaves whatever bytes the move uncovered; a new file reads as zeros.
    if (requested > 0 && !child->ZeroData(0, requested))
        return nullptr;
    return child;
}

RefPointer<ZokkChunk> ZokkChunk::OpenChild(u32 index, const ChunkType& type)
{
    ChildLookup lookup = ChildLookup::Absent;
    return OpenChild(index, type, lookup);
}

RefPointer<ZokkChunk> ZokkChunk::OpenChild(u32 index, const ChunkType& type, ChildLookup& lookup)
{
    u64 childOffset = 0;
    ChunkHeader childHeader;
    lookup = FindChildHeader(index, type, childOffset, childHeader);
    if (lookup != ChildLookup::Found)
        return nullptr;
    // The lookup only gives the header as stored; a child that is already open is returned as the
    // same object.
    return OpenChildAt(childOffset, childHeader);
}

bool ZokkChunk::RemoveChild(u32 index, const ChunkType& type)
{
    u64 start = 0;
    // With children of 100, 50 and 30 bytes, removing index 1 moves 30 bytes from 150 to 100,
    // shifts the third child's offset to 100 and cuts the data from 180 to 130. A child that is
    // still open is refused, as its object would end up pointing at its neighbour's bytes.
    ChunkHeader childHeader;
    if (FindChildHeader(index, type, start, childHeader) != ChildLookup::Found ||
        openChildren.Contains(start))
        return false;
    headerCache.Clear();
    const u64 length = childHeader.totalSize;
    const u64 size = GetDataSize();
    const u64 from = GetDataStart() + start + length;
    if (!MoveData(from, GetDataStart() + start, size - start - length))
        return false;
    ShiftChildren(start, -static_cast<s64>(length));
    return SetDataSize(size - length);
}

bool ZokkChunk::WriteHeader()
{
    u8 bytes[ChunkHeader::Size];
    header.Serialize(bytes);
    return WriteAt(offset, ChunkHeader::Size, bytes, nullptr);
}

// Changes the data size and keeps the surroundings consistent. Growing from 100 to 130 gives a
// delta of 30: the container grows by 30, the bytes behind this chunk move up by 30, and the open
// siblings there are shifted. The container does the same in its own parent, so the change travels
// upwards.
bool ZokkChunk::SetDataSize(u64 size)
{
    if (!parent || size > UINT64_MAX / 2)
        return false;
    ZokkChunk& container = *parent;
    const u64 old = GetDataSize();
    // The limit of half the 64-bit range keeps this signed difference from overflowing. A negative
    // delta is later added as an unsigned value and wraps to the right result.
    const s64 delta = static_cast<s64>(size) - static_cast<s64>(old);
    container.headerCache.Clear();
    const u64 end = GetDataStart() + old;
    const u64 containerSize = container.GetDataSize();
    // A chunk that claims to end past its container would make the tail below wrap around.
    if (end > containerSize)
        return false;
    const u64 tail = containerSize - end;
    const u64 movedTo = end + static_cast<u64>(delta);

    // The order matters: growing needs the container's new room before the tail moves into it,
    // while shrinking must move the tail forward before the container cuts off its end.
    if (delta > 0)
    {
        if (!container.SetDataSize(containerSize + static_cast<u64>(delta)) || !MoveData(end, movedTo, tail))
            return false;
    }
    else if (!MoveData(end, movedTo, tail) || !container.SetDataSize(containerSize + static_cast<u64>(delta)))
    {
        return false;
    }

    header.totalSize += static_cast<u64>(delta);
    if (!WriteHeader())
        return false;
    // Offsets are relative to the container's data, so only siblings behind this chunk change; its
    // own children keep theirs.
    container.ShiftChildren(offset, delta);
    return true;
}

bool ZokkChunk::MoveData(u64 from, u64 to, u64 count)
{
    // The bytes moved may include headers of the parent's children, so its cached offsets no
    // longer hold.
    parent->headerCache.Clear();
    const u64 base = parent->GetDataStart();
    return parent->MoveData(from + base, to + base, count);
}

bool ZokkChunk::ReadAt(u64 position, u64 size, void* buffer, u64* done)
{
    File::SetDone(done, 0);
    const u64 available = parent->GetDataSize();
    // A read is clipped at the end of the parent's data: 20 bytes at 90 of 100 yield 10 bytes,
    // done = 10 and false. True means that the full size was read.
    const u64 count = position < available ? std::min(size, available - position) : 0;
    if (count == 0)
        return size == 0;
    u64 read = 0;
    const bool ok = parent->ReadAt(position + parent->GetDataStart(), count, buffer, &read);
    File::SetDone(done, read);
    return ok && read == size;
}

bool ZokkChunk::WriteAt(u64 position, u64 size, const void* data, u64* done)
{
    File::SetDone(done, 0);
    const u64 available = parent->GetDataSize();
    // A write may start exactly at the end and extend the data, but not beyond it, which would
    // leave a gap of undefined bytes.
    if (position > available || size > UINT64_MAX / 2 - position)
        return false;
    if (size == 0)
        return true;
    if (position + size > available && !parent->SetDataSize(position + size))
        return false;
    return parent->WriteAt(position + parent->GetDataStart(), size, data, done);
}

bool ZokkChunk::ReadData(u64 position, u64 size, void* buffer, u64* done)
{
    File::SetDone(done, 0);
    const u64 dataSize = GetDataSize();
    const u64 count = position < dataSize ? std::min(size, dataSize - position) : 0;
    if (count == 0)
        return size == 0;
    u64 read = 0;
    const bool ok = ReadAt(GetDataStart() + position, count, buffer, &read);
    File::SetDone(done, read);
    return ok && read == size;
}

bool ZokkChunk::WriteData(u64 position, u64 size, const void* data, u64* done)
{
    File::SetDone(done, 0);
    const u64 dataSize = GetDataSize();
    if (position > dataSize || size > UINT64_MAX / 2 - position)
        return false;
    // The chunk itself is grown, not just its parent, so that its header counts the new bytes and
    // later siblings move out of the way.
    if (position + size > dataSize && !SetDataSize(position + size))
        return false;
    return WriteAt(GetDataStart() + position, size, data, done);
}

bool ZokkChunk::ResizeData(u64 size)
{
    // The size of a chunk that holds children follows from them, so only data chunks may be
    // resized directly.
    return IsData() && SetDataSize(size);
}

bool ZokkChunk::ZeroData(u64 position, u64 count)
{
    const u8 zeros[ZeroBlockSize] = {};
    while (count > 0)
    {
        const u64 block = std::min(count, ZeroBlockSize);
        if (!WriteData(position, block, zeros, nullptr))
            return false;
        position += block;
        count -= block;
    }
    return true;
}

// The index counts only children that match the type: for file, directory, file, index 1 of the
// file type is the third child. The walk uses the cached headers first and reads on from where
// they end.
ZokkChunk::ChildLookup ZokkChunk::FindChildHeader(u32 index, const ChunkType& type, u64& childOffset,
                                                  ChunkHeader& childHeader)
{
    const u64 dataSize = GetDataSize();
    if (IsData() || dataSize == 0)
        return ChildLookup::Absent;

    // Entries of the cache are the children in order: any type needs no walk.
    if (type.IsAny() && index < headerCache.GetSize())
    {
        childOffset = headerCache[index].first;
        childHeader = headerCache[index].second;
        return ChildLookup::Found;
    }
    u32 matches = 0;
    u64 position = 0;
    if (type.IsAny())
    {
        // Every cached child comes before the one asked for: go on after them.
        matches = headerCache.GetSize();
        if (!headerCache.IsEmpty())
            position = headerCache.GetLast().first + headerCache.GetLast().second.totalSize;
    }
    else
    {
        for (const Pair<u64, ChunkHeader>& entry : headerCache)
        {
            position = entry.first + entry.second.totalSize;
            // The counter rises only on a type match, because the right side is not evaluated
            // otherwise.
            if (entry.second.type.Matches(type) && matches++ == index)
            {
                childOffset = entry.first;
                childHeader = entry.second;
                return ChildLookup::Found;
            }
        }
    }

    while (position < dataSize)
    {
        if (dataSize - position < ChunkHeader::Size)
            return ChildLookup::Damaged;
        u8 bytes[ChunkHeader::Size];
        if (!ReadData(position, ChunkHeader::Size, bytes, nullptr))
            return ChildLookup::Damaged;
        ChunkHeader found;
        found.Parse(bytes);
        // A size below the header would stand still or go backwards, a size
        // past this chunk's data would read another chunk's bytes: the walk ends.
        if (found.totalSize < ChunkHeader::Size || found.totalSize > dataSize - position)
            return ChildLookup::Damaged;
        // Headers that do not match are cached too, since the cache must stay a gapless list of
        // the children from the first one on.
        headerCache.Append(MakePair(position, found));
        const u64 start = position;
        position += found.totalSize;
        if (found.type.Matches(type) && matches++ == index)
        {
            childOffset = start;
            childHeader = found;
            return ChildLookup::Found;
        }
    }
    return ChildLookup::Absent;
}

RefPointer<ZokkChunk> ZokkChunk::OpenChildAt(u64 childOffset, const ChunkHeader& childHeader)
{
    // One object per offset means that a resize through one holder is seen by all others, as they
    // share the header and offset.
    if (ZokkChunk** open = openChildren.Lookup(childOffset))
        return RefPointer<ZokkChunk>(*open);
    RefPointer<ZokkChunk> child(new ZokkChunk(childHeader, this, childOffset));
    openChildren.Insert(childOffset, child.Get());
    return child;
}

// Updates the offsets of open children behind a place where bytes were inserted or removed; the
// child at that offset stays put.
void ZokkChunk::ShiftChildren(u64 after, s64 delta)
{
    headerCache.Clear();
    // Children are all taken out before one is put back. With open children at 100 and 150 and a
    // delta of 50, moving the first directly would hit the key of the second.
    BasicArray<ZokkChunk*> moved;
    for (auto entry = openChildren.begin(); entry != openChildren.end();)
    {
        if (entry->first > after)
        {
            moved.Append(entry->second);
            entry = openChildren.Erase(entry);
        }
        else
        {
            ++entry;
        }
    }
    for (ZokkChunk* child : moved)
    {
        child->offset += static_cast<u64>(delta);
        openChildren.Insert(child->offset, child);
    }
}

} // namespace VARO
