#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Refusal.h"
#include "Base/String.h"
#include "Storage/Path.h"
#include "Storage/Zip/ZipCompression.h"
#include "Storage/Zip/ZipFileHeader.h"
#include "Storage/Zip/ZipTreeNode.h"

namespace VARO {

class Directory;
class File;
class ZipStorageDirectory;

// An open zip archive: its file, the offsets of its central directory and
// end record, and its members. Every edit is written into the archive at
// once and leaves a complete archive behind.
//
// The archive file is held open for reading only until something asks to
// write, so that opening or probing an archive never changes it.
class ZipStorageVolume : public Object
{
public:
    // `archivePath` names `archive`, for reopening it with write access.
    ZipStorageVolume(File* archive, const Path& archivePath);
    ~ZipStorageVolume() override;
    // Last chance for changes whose write-back failed earlier.
    void FinalRelease() override;

    // Reads the archive and makes its root directory (uncounted) under
    // `parent`, named `name` without ".zip" and aliased with ".zip". An empty
    // file is an empty archive; it receives its end record at once only with
    // `writeEmptyRecord`, else with its first member. Null when the file is
    // not an archive we can read.
    ZipStorageDirectory* Load(const String& name, Directory* parent, bool writeEmptyRecord);

    // Appends an empty member named `name` below `parentNode`; the sizes of
    // the records written go to localSize and centralSize when given.
    ZipTreeNode* AddEntry(const String& name, bool directory, ZipTreeNode* parentNode, u32* localSize,
                          u32* centralSize);
    // Makes the member's stored data newSize bytes long; the caller writes them.
    bool ResizeEntryData(ZipFileHeader* member, u64 newSize);
    // Removes the node's member from the archive and the node from the tree.
    bool RemoveEntry(ZipTreeNode* node);
    // Removes every descendant of `node` (not the node itself).
    bool RemoveTree(ZipTreeNode* node, bool force);

    // Whether the archive may be written (its file is writable).
    bool IsWritable() const { return writable; }
    // Makes sure the archive file is open for writing; false when it cannot be.
    bool PrepareForWriting();

    // Reads and checks the member's local header and learns where its data begins.
    bool PrepareMember(ZipFileHeader* member);
    // Brings the member's data into memory and checks its CRC-32.
    [[nodiscard]] bool LoadMemberData(ZipFileHeader* member);
    // Checks the CRC-32 of a stored member that is read straight from the archive.
    bool VerifyStoredMember(ZipFileHeader* member);
    // Checks that a deflated member inflates to its size and CRC-32, holding none of it.
    bool VerifyDeflatedMember(ZipFileHeader* member);
    // Inflates the whole of a deflated member into `buffer` (of its size), so that a
    // reader of the whole member holds one copy of it, not a second one in the member.
    [[nodiscard]] bool InflateMemberInto(const ZipFileHeader* member, void* buffer);
    [[nodiscard]] bool ReadMemberData(const ZipFileHeader* member, u64 position, u64 size, void* buffer,
                                      u64* done);
    // Compresses the member's data and writes it into the archive.
    [[nodiscard]] bool FlushMember(ZipFileHeader* member);

    // Members whose changes are still only in memory because writing them
    // back failed; retried by WriteBackUnwritten.
    bool HasUnwrittenChanges() const;
    [[nodiscard]] bool WriteBackUnwritten();

    ZipTreeNode* GetRootNode() const { return root.Get(); }
    // Why the archive or a member was first refused.
    const Refusal& GetRefusal() const { return refusal; }
    u32 GetMemberCount() const { return members.GetSize(); }

private:
    // Traces why the archive or one of its members is refused; false.
    bool Refuse(const char* reason);
    ZipStorageDirectory* RefuseNull(const char* reason)
    {
        Refuse(reason);
        return nullptr;
    }
    [[nodiscard]] bool LoadStoredData(ZipFileHeader* member);
    [[nodiscard]] bool LoadDeflatedData(ZipFileHeader* member);
    ZipCompression::Input MemberInput(const ZipFileHeader* member);
    [[nodiscard]] bool ReadArchive(u64 position, u64 size, void* buffer);
    [[nodiscard]] bool WriteArchive(u64 position, u64 size, const void* data);
    u64 GetArchiveSize();

    [[nodiscard]] bool ReadCentralDirectory(u64 archiveSize);
    bool AddLoadedMember(ZipFileHeader* member, bool isDirectory, const BasicArray<String>& components);
    bool HaveSeparateExtents() const;
    bool MeasureDataDescriptor(ZipFileHeader* member);
    [[nodiscard]] bool WriteEmptyEndRecord();
    [[nodiscard]] bool WriteEndCounts();
    bool FindDataEnd();
    [[nodiscard]] bool WriteLocalOffset(const ZipFileHeader* member);
    [[nodiscard]] bool WriteMemberData(ZipFileHeader* member, const u8* block, u32 size);
    ZipFileHeader* GetLastByData() const;
    void ForgetMember(ZipFileHeader* member);

    RefPointer<File> archive;
    Path archivePath;
    bool writable = false;
    bool hasEndRecord = true;
    RefPointer<ZipTreeNode> root;
    // Every central record, including ones that no name in the tree reaches
    // (a name listed twice): all of them take part in every edit.
    BasicArray<RefPointer<ZipFileHeader>> members;
    u32 dataEnd = 0;
    u32 centralOffset = 0;
    u32 centralEnd = 0;
    u32 endRecordOffset = 0;
    u32 centralSize = 0;
    u16 entryCount = 0;
    Refusal refusal;
};

} // namespace VARO
