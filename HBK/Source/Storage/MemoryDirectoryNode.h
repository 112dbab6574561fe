#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/Attributes.h"
#include "Storage/OpenMode.h"
#include "Storage/ShareModeCounts.h"
#include "Storage/Times.h"

#include <memory>
#include <vector>

namespace VARO {

// One directory or file of the memory volume. A file's bytes live in blocks
// that are never moved: growing adds blocks at the end, so it never copies.
// Sizes and positions are 32-bit.
class MemoryDirectoryNode : public Object
{
public:
    struct FileDataSegment
    {
        u32 start = 0;
        u32 length = 0;
        u8* data = nullptr;
        // Set when the block was allocated here; a wrapped block is borrowed.
        std::unique_ptr<u8[]> ownedBlock;
    };

    using ChildMap = BasicMap<String, RefPointer<MemoryDirectoryNode>, StringCaseInsensitiveLess<String>>;

    MemoryDirectoryNode(const String& name, MemoryDirectoryNode* parent, bool isDirectory);

    bool IsDirectory() const { return (attributes & AttributeDirectory) != 0; }
    MemoryDirectoryNode* FindChild(const String& childName);
    MemoryDirectoryNode* AddChild(const String& childName, bool isDirectory);

    // Sharing rules against the handles already open on this file.
    bool CanOpen(const OpenMode& mode) const;
    void CountOpen(const OpenMode& mode) { handles.Add(mode); }
    void CountClose(const OpenMode& mode) { handles.Remove(mode); }
    bool HasOpenHandles() const { return handles.GetOpenHandles() > 0; }

    u32 GetSize() const { return size; }
    // Growing zero-fills the new bytes; false when memory runs out (the size
    // and the content then stay as they were).
    bool Resize(u32 newSize);
    void ReadBytes(u32 position, u32 count, void* out) const;
    void WriteBytes(u32 position, u32 count, const void* in);
    // Makes this file a view of the caller's bytes, which are never copied or freed.
    void Borrow(const void* bytes, u32 count);
    bool HasBorrowedBytes() const;
    u32 GetSegmentCount() const { return static_cast<u32>(segments.size()); }
    const FileDataSegment& GetSegment(u32 index) const { return segments[index]; }

    String name;
    MemoryDirectoryNode* parent;
    ChildMap children;
    Times times;
    Attributes attributes;

private:
    u32 GetCapacity() const;
    bool AddBlocks(u32 length);
    void ZeroBytes(u32 from, u32 to);
    // Calls visit(bytes, offset into the range, length) for each block-sized
    // piece of [position, position + count).
    template <class Visit> void VisitRange(u32 position, u32 count, Visit visit) const;

    ShareModeCounts handles;
    std::vector<FileDataSegment> segments;
    u32 size = 0;
};

} // namespace VARO
