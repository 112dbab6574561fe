#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "Storage/Zok/ChunkHeader.h"
#include "Storage/Zok/ChunkType.h"

namespace VARO {

class ZokkFile;

// One open chunk of a ZOK archive: either raw bytes (a data chunk) or child
// chunks laid back to back (a container). Every change is written through at
// once, and every size field on disk is rewritten as soon as the size it
// describes changes, so the archive is consistent after each operation.
//
// Positions: the virtual MoveData, ReadAt and WriteAt take positions in the
// parent's data region (the archive takes file positions) and forward up the
// chain; ReadData, WriteData and ResizeData address the chunk's own data.
class ZokkChunk : public Object
{
public:
    // What a search for a child found. A damaged list (a header cut short or
    // unreadable, a size below the header or past the data) ends the search:
    // no child after it can be found.
    enum class ChildLookup
    {
        Found,
        Absent,
        Damaged,
    };

    ~ZokkChunk() override;
    ZokkChunk(const ZokkChunk&) = delete;
    ZokkChunk& operator=(const ZokkChunk&) = delete;

    // Appends a child with a data region of *dataSize bytes (0 without one).
    virtual RefPointer<ZokkChunk> CreateChild(const ChunkType& type, u32 flags, const u64* dataSize);
    // The index-th child of `type` ((0, 0): of any type); one object per open child.
    virtual RefPointer<ZokkChunk> OpenChild(u32 index, const ChunkType& type);
    // The same, saying why no child came back.
    RefPointer<ZokkChunk> OpenChild(u32 index, const ChunkType& type, ChildLookup& lookup);
    // Removes a child that is not open, with its whole content.
    virtual bool RemoveChild(u32 index, const ChunkType& type);
    [[nodiscard]] virtual bool WriteHeader();
    [[nodiscard]] virtual bool SetDataSize(u64 size);
    [[nodiscard]] virtual bool MoveData(u64 from, u64 to, u64 count);
    [[nodiscard]] virtual bool ReadAt(u64 position, u64 size, void* buffer, u64* done);
    [[nodiscard]] virtual bool WriteAt(u64 position, u64 size, const void* data, u64* done);

    // True only when all `size` bytes were read.
    [[nodiscard]] bool ReadData(u64 position, u64 size, void* buffer, u64* done);
    // Grows the data region when the write ends past it; refuses a start past it.
    [[nodiscard]] bool WriteData(u64 position, u64 size, const void* data, u64* done);
    [[nodiscard]] bool ResizeData(u64 size);
    // Writes zeros over `count` bytes from `position`, growing the data as needed.
    [[nodiscard]] bool ZeroData(u64 position, u64 count);

    u64 GetDataSize() const { return header.totalSize - headerSize; }
    u64 GetTotalSize() const { return header.totalSize; }
    u64 GetOffset() const { return offset; }
    const ChunkType& GetType() const { return header.type; }
    u32 GetFlags() const { return header.flags; }
    bool IsData() const { return header.IsData(); }
    ZokkFile* GetArchive() const { return archive; }

    ChildLookup FindChildHeader(u32 index, const ChunkType& type, u64& childOffset, ChunkHeader& childHeader);
    RefPointer<ZokkChunk> OpenChildAt(u64 childOffset, const ChunkHeader& childHeader);
    // Moves the open children that start after `after` by `delta` bytes.
    void ShiftChildren(u64 after, s64 delta);

protected:
    // The archive itself: its own root, without parent.
    ZokkChunk(u64 headerSize, ZokkFile* archive);

    ChunkHeader header;
    u64 headerSize;

private:
    ZokkChunk(const ChunkHeader& header, ZokkChunk* parent, u64 offset);

    // Where this chunk's data region starts in its parent's data region.
    u64 GetDataStart() const { return offset + headerSize; }

    RefPointer<ZokkChunk> parent;
    ZokkFile* archive;
    u64 offset = 0;
    // Not counted: a child leaves the map when it is destroyed.
    BasicMap<u64, ZokkChunk*, Less<u64>> openChildren;
    // The headers read so far, always a prefix of the children in file order.
    BasicArray<Pair<u64, ChunkHeader>> headerCache;
};

} // namespace VARO
