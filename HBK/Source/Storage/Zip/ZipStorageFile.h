#pragma once

#include "Base/RefPointer.h"
#include "Storage/File.h"

namespace VARO {

class ZipFileHeader;
class ZipStorageVolume;
class ZipTreeNode;

// A handle on one member of a zip archive. The member's data is held in
// memory while it is open for writing, and written into the archive when its
// last writer lets go, or by Flush. A handle that only reads holds no copy:
// it reads a stored member from the archive and inflates a deflated one
// straight into the reader's buffer when read whole (a partial read brings
// the data into memory).
class ZipStorageFile : public File
{
public:
    ZipStorageFile(const String& name, Directory* parent, const OpenMode& mode, ZipStorageVolume* volume,
                   ZipTreeNode* node);
    ~ZipStorageFile() override;

    void FinalRelease() override;

    bool SetAttributes(const Attributes& attributes) override;
    Attributes GetAttributes() override;
    bool SetTimes(const Times& times) override;
    Times GetTimes() override;

    // Writes the member's changes into the archive now. Callers that must
    // know whether their data reached the archive call this before letting
    // go: a write-back at release can only keep the data for a retry.
    [[nodiscard]] bool Flush();

protected:
    bool DoReadAt(u64 position, u64 size, void* buffer, u64* done) override;
    bool DoWriteAt(u64 position, u64 size, const void* data, u64* done) override;
    bool DoRead(u64 size, void* buffer, u64* done) override;
    bool DoWrite(u64 size, const void* data, u64* done) override;
    u64 DoGetSize() override;
    bool DoSetSize(u64 size) override;
    u64 DoGetPosition() override;
    bool DoSeek(u64 position) override;

private:
    RefPointer<ZipStorageVolume> volume;
    RefPointer<ZipTreeNode> node;
    // The member record, held so that the counters can be undone even
    // when the node has lost it.
    RefPointer<ZipFileHeader> member;
    u64 position = 0;
};

} // namespace VARO
