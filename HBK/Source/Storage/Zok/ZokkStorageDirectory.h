#pragma once

#include "Base/RefPointer.h"
#include "Storage/Directory.h"
#include "Storage/Zok/ChunkType.h"

namespace VARO {

class MonolithTreeDirectory;
class MonolithTreeFile;
class ZokkChunk;
class ZokkStorageVolume;

// A directory of a mounted ZOK archive over its entry in the tree and its
// directory chunk. The archive's root directory stands in the directory that
// holds the archive file, under the file's name without ".zok" and with it.
class ZokkStorageDirectory : public Directory
{
public:
    ZokkStorageDirectory(const String& name, Directory* parent, ZokkStorageVolume* volume,
                         MonolithTreeDirectory* entry, RefPointer<ZokkChunk> chunk, const String* alias);
    ~ZokkStorageDirectory() override;

    bool SetAttributes(const Attributes& attributes) override;
    Attributes GetAttributes() override;
    bool SetTimes(const Times& times) override;
    Times GetTimes() override;
    bool SetInfo(const Attributes& attributes, const Times& times) override;
    using Directory::GetAttributes;
    using Directory::SetAttributes;

    Directory* OpenElementDirectory(const String& name) override;
    bool CreateElementDirectory(const String& name) override;
    File* OpenElementFile(const String& name, const OpenMode& mode, bool create, const u64* size) override;
    bool RemoveElement(const String& name, bool force) override;
    bool GetElementAttributes(const String& name, Attributes& out) override;
    bool SetElementAttributes(const String& name, const Attributes& attributes) override;
    bool GetElementTimes(const String& name, Times& out) override;
    bool SetElementTimes(const String& name, const Times& times) override;
    bool IsEmpty() override;
    bool ElementDirectoryExists(const BasicArray<String>& components) override;
    bool ElementFileExists(const String& name) override;
    void ListElements(const String& pattern, BasicSet<Descriptor>& out) override;

    void IterateFirst() override;
    RefPointer<File> IterateOpenFile(const OpenMode& mode, const u64* size) override;
    void IterateNext() override;
    bool IterateIsAtEnd() override;
    bool IterateIsActive() override;
    void IterateClear() override;

    ZokkStorageVolume* GetVolume() const { return volume.Get(); }

private:
    // Steps shared by opening by name and by iteration: the sharing rules,
    // the file's chunk, then the handle.
    File* OpenFileEntry(MonolithTreeFile* file, u32 index, const OpenMode& mode, const u64* size);
    RefPointer<ZokkChunk> OpenEntryChunk(u32 index, const ChunkType& type) const;

    RefPointer<ZokkStorageVolume> volume;
    MonolithTreeDirectory* entry;
    RefPointer<ZokkChunk> chunk;
};

} // namespace VARO
