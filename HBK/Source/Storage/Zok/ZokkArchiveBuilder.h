#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"
#include "Storage/Times.h"
#include "Storage/Zok/MonolithTree.h"

namespace VARO {

class Directory;
class File;
class MonolithTreeDirectory;

// Packs a whole directory tree into a new ZOK archive in one pass: the tree
// is read first, so every chunk size is known before the first byte is
// written and the archive is written front to back. Building the same
// archive entry by entry through a mounted volume rewrites the tree and moves
// everything behind each change; this writes each byte once.
class ZokkArchiveBuilder
{
public:
    ZokkArchiveBuilder();
    ZokkArchiveBuilder(const ZokkArchiveBuilder&) = delete;
    ZokkArchiveBuilder& operator=(const ZokkArchiveBuilder&) = delete;
    ~ZokkArchiveBuilder();

    // Every entry added afterwards gets these times instead of its source's, so that
    // the same tree always packs into the same bytes.
    void SetFixedTimes(const Times& times);
    // Reads the names, sizes, attributes and times below `source`. False for
    // a name that cannot be an archive entry or a tree deeper than the limit.
    [[nodiscard]] bool AddTree(Directory* source);
    // Writes the archive into `target`, which must be empty and open for
    // writing. The file contents are read from the source now.
    [[nodiscard]] bool Write(File* target);

    const MonolithTree& GetTree() const { return tree; }
    u64 GetArchiveSize() const;

private:
    class Writer;

    bool CollectDirectory(Directory* from, MonolithTreeDirectory& into);
    [[nodiscard]] bool WriteDirectory(Writer& writer, Directory* from,
                                      const MonolithTreeDirectory& directory);
    [[nodiscard]] bool CopyFile(Writer& writer, Directory* from, const String& name, u64 size);

    RefPointer<Directory> source;
    MonolithTree tree;
    bool timesFixed = false;
    Times fixedTimes;
};

} // namespace VARO
