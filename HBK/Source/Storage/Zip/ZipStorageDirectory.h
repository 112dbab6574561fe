#pragma once

#include "Base/RefPointer.h"
#include "Storage/Directory.h"

namespace VARO {

class ZipStorageVolume;
class ZipTreeNode;

// A directory inside a zip archive (the archive's top level or a folder of
// its member names).
class ZipStorageDirectory : public Directory
{
public:
    ZipStorageDirectory(const String& name, Directory* parent, ZipStorageVolume* volume, ZipTreeNode* node);
    ~ZipStorageDirectory() override;

    bool SetAttributes(const Attributes& attributes) override;
    Attributes GetAttributes() override;
    bool SetTimes(const Times& times) override;
    Times GetTimes() override;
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

    // Changes whose write-back failed when their last writer let go stay in
    // memory; these report and retry them.
    bool HasUnwrittenChanges();
    bool WriteBackUnwrittenChanges();

    ZipStorageVolume* GetVolume() const { return volume.Get(); }

private:
    File* OpenExistingMember(ZipTreeNode* child, const OpenMode& mode, const u64* size);
    File* OpenNewMember(const String& name, const OpenMode& mode, const u64* size);
    // Moves the iteration to the first file child at or after `from` (or
    // after it, when `skipFrom`).
    void SeekIterationFile(const String& from, bool skipFrom);

    RefPointer<ZipStorageVolume> volume;
    RefPointer<ZipTreeNode> node;
};

} // namespace VARO
