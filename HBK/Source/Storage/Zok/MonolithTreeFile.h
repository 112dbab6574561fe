#pragma once

#include "Storage/OpenMode.h"
#include "Storage/Zok/MonolithTreeEntry.h"

namespace VARO {

// A file of the tree: its record adds the three times. The handle counters
// are kept in memory only, by the open file objects.
class MonolithTreeFile : public MonolithTreeEntry
{
public:
    MonolithTreeFile(MonolithTree* tree, MonolithTreeDirectory* parent, const String& name,
                     Attributes attributes);

    bool Read(Stream& stream) override;
    void Write(Stream& stream) const override;
    u64 GetRecordSize() const override;

    bool SetSize(u64 newSize);
    void SetSizeInMemory(u64 newSize) { size = newSize; }

    // Whether a handle with `mode` may join the handles open now.
    bool AllowsOpening(const OpenMode& mode) const;
    void AddHandle(const OpenMode& mode);
    void RemoveHandle(const OpenMode& mode);
    u32 GetOpenHandles() const { return openHandles; }

private:
    u32 openHandles = 0;
    u32 readers = 0;
    u32 writers = 0;
    u32 notSharingRead = 0;
    u32 notSharingWrite = 0;
};

} // namespace VARO
