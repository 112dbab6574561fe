#pragma once

#include "Base/RefPointer.h"
#include "Storage/File.h"

namespace VARO {

class MonolithTreeFile;
class ZokkChunk;
class ZokkStorageVolume;

// A handle on a file of a mounted ZOK archive: its bytes are one data chunk,
// its size, attributes and times live in the tree. The handle counts itself
// in its entry, which enforces the sharing rules of the open mode.
class ZokkStorageFile : public File
{
public:
    ZokkStorageFile(Directory* parent, const OpenMode& mode, ZokkStorageVolume* volume,
                    MonolithTreeFile* entry, RefPointer<ZokkChunk> dataChunk);
    ~ZokkStorageFile() override;

    bool SetAttributes(const Attributes& attributes) override;
    Attributes GetAttributes() override;
    bool SetTimes(const Times& times) override;
    Times GetTimes() override;
    bool SetInfo(const Attributes& attributes, const Times& times) override;

    // Sets the length of a file's chunk and entry; new bytes read as zeros.
    [[nodiscard]] static bool ResizeEntry(MonolithTreeFile& entry, ZokkChunk& dataChunk, u64 size);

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
    RefPointer<ZokkStorageVolume> volume;
    MonolithTreeFile* entry;
    RefPointer<ZokkChunk> dataChunk;
    u64 position = 0;
};

} // namespace VARO
