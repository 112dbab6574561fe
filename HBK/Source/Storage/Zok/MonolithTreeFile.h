#pragma once

#include "Storage/OpenMode.h"
#include "Storage/ShareModeCounts.h"
#include "Storage/Zok/MonolithTreeEntry.h"

namespace VARO {

// A file of the tree: its record adds the three times. The handle counters
// are kept in memory only, by the open file objects.
class MonolithTreeFile : public MonolithTreeEntry
{
public:
    MonolithTreeFile(MonolithTree* tree, MonolithTreeDirectory* parent, const String& name,
                     Attributes attributes);

    [[nodiscard]] bool Read(Stream& stream) override;
    void Write(Stream& stream) const override;
    u64 GetRecordSize() const override;

    [[nodiscard]] bool SetSize(u64 newSize);
    void SetSizeInMemory(u64 newSize) { size = newSize; }

    // Whether a handle with `mode` may join the handles open now.
    bool AllowsOpening(const OpenMode& mode) const { return handles.Allows(mode); }
    void AddHandle(const OpenMode& mode) { handles.Add(mode); }
    void RemoveHandle(const OpenMode& mode) { handles.Remove(mode); }
    u32 GetOpenHandles() const { return handles.GetOpenHandles(); }

private:
    ShareModeCounts handles;
};

} // namespace VARO
