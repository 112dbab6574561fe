#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Less.h"
#include "Storage/Descriptor.h"
#include "Storage/Zok/MonolithTreeEntry.h"

namespace VARO {

class MonolithTreeFile;
class ZokkChunk;

// A directory of the tree. Its i-th entry belongs to the i-th child chunk of
// its directory chunk, so adding or removing an entry adds or removes the
// chunk at the same position. Names compare without case; an index of the
// names finds an entry without walking the list.
class MonolithTreeDirectory : public MonolithTreeEntry
{
public:
    using Children = BasicArray<MonolithTreeEntry*>;

    MonolithTreeDirectory(MonolithTree* tree, MonolithTreeDirectory* parent, const String& name,
                          Attributes attributes);
    ~MonolithTreeDirectory() override;

    [[nodiscard]] bool Read(Stream& stream) override;
    void Write(Stream& stream) const override;
    u64 GetRecordSize() const override;

    // The entry of that name and its position in the list, or null.
    MonolithTreeEntry* Find(const String& entryName, u32* index = nullptr) const;
    const Children& GetChildren() const { return children; }
    bool IsEmpty() const { return children.IsEmpty(); }
    // Takes ownership; the caller adds the matching chunk.
    void AppendChild(MonolithTreeEntry* child);
    // How many directory levels lie above this one.
    u32 GetDepth() const;

    // dirChunk is this directory's chunk; each change saves the whole tree.
    bool CreateDirectory(const String& entryName, ZokkChunk& dirChunk);
    MonolithTreeFile* CreateFile(const String& entryName, ZokkChunk& dirChunk, const u64* fileSize);
    bool RemoveChild(const String& entryName, ZokkChunk& dirChunk, bool force);
    void List(BasicSet<Descriptor>& out, const String& pattern, bool writable) const;

    // One iteration over the file entries, shared by every directory object
    // of this archive directory.
    void IterateFirst();
    void IterateNext();
    bool IterateIsAtEnd() const { return index >= children.GetSize(); }
    bool IterateIsActive() const { return active; }
    void IterateClear() { active = false; }
    MonolithTreeEntry* IterateCurrent() const { return IterateIsAtEnd() ? nullptr : children[index]; }
    u32 IterateIndex() const { return index; }

private:
    [[nodiscard]] bool ReadChild(Stream& stream);
    void SkipDirectoryEntries();
    // The first entry of a name is the one found, as a walk of the list would.
    void IndexChild(u32 at);
    void RebuildIndex();

    Children children;
    BasicMap<String, u32, StringCaseInsensitiveLess<String>> positions;
    u32 index = 0;
    bool active = false;
};

} // namespace VARO
