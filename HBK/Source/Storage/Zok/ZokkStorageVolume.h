#pragma once

#include "Base/AutoPointer.h"
#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Storage/Attributes.h"
#include "Storage/Times.h"

namespace VARO {

class Directory;
struct ChunkType;
class MonolithTree;
class MonolithTreeDirectory;
class MonolithTreeEntry;
class ZokkChunk;
class ZokkFile;
class ZokkStorageDirectory;

// What the directories and files of one mounted ZOK archive share: the open
// archive, its root chunk and its directory tree. Every change is written
// through at once; nothing is flushed when the volume goes.
class ZokkStorageVolume : public Object
{
public:
    static constexpr u16 Version = 1;
    // Information flag bit 0: the tree records are little-endian.
    static constexpr u32 LittleEndianFlag = 0x1;
    static constexpr u64 InformationSize = 6;

    explicit ZokkStorageVolume(ZokkFile* archive);
    ~ZokkStorageVolume() override;

    // Reads the archive's structure, or with `create` writes it into an
    // archive without content, and builds the root directory in `parent`.
    [[nodiscard]] bool Initialize(bool create, const String& name, RefPointer<Directory> parent);

    ZokkStorageDirectory* GetRootDirectory() const { return rootDirectory; }
    MonolithTree* GetTree() const { return tree.Get(); }
    ZokkFile* GetArchive() const { return archive.Get(); }
    u32 GetFlags() const { return flags; }
    bool IsWritable() const;

    // Entry attributes and times as the directories and files of this
    // volume report and change them.
    Attributes GetEntryAttributes(const MonolithTreeEntry& entry) const;
    bool SetEntryAttributes(MonolithTreeEntry& entry, const Attributes& attributes);
    bool SetEntryTimes(MonolithTreeEntry& entry, const Times& times);
    bool SetEntryInfo(MonolithTreeEntry& entry, const Attributes& attributes, const Times& times);

    // The chunks of archive directories opened so far stay open with the
    // archive, so that a folder opened again finds its children's offsets
    // known and reads no chunk header twice.
    RefPointer<ZokkChunk> FindDirectoryChunk(const MonolithTreeDirectory* directory) const;
    void KeepDirectoryChunk(const MonolithTreeDirectory* directory, const RefPointer<ZokkChunk>& chunk);
    // Lets go of the kept chunks of `directory` and of every directory below
    // it, before it is removed.
    void ForgetDirectoryChunks(const MonolithTreeDirectory* directory);

private:
    [[nodiscard]] bool CreateStructure();
    [[nodiscard]] bool ReadStructure();
    [[nodiscard]] bool ReadInformation(ZokkChunk& information);
    // The first child of `type` in the root chunk; null, after the refusal
    // line, when it is missing or the chunk list before it is damaged.
    RefPointer<ZokkChunk> OpenStructureChunk(const ChunkType& type, const char* missing) const;
    // Traces why the archive is refused; false.
    bool Refuse(const char* reason) const;

    u16 version = Version;
    u32 flags = 0;
    // Not counted: the root directory holds the volume.
    ZokkStorageDirectory* rootDirectory = nullptr;
    AutoPointer<MonolithTree> tree;
    RefPointer<ZokkChunk> rootChunk;
    RefPointer<ZokkFile> archive;
    BasicMap<const MonolithTreeDirectory*, RefPointer<ZokkChunk>, Less<const MonolithTreeDirectory*>>
        directoryChunks;
};

} // namespace VARO
