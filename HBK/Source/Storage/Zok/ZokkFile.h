#pragma once

#include "Base/RefPointer.h"
#include "Storage/Directory.h"
#include "Storage/OpenMode.h"
#include "Storage/Path.h"
#include "Storage/Zok/ZokkChunk.h"

namespace VARO {

class File;

// A ZOK archive over an open File: an 18-byte big-endian file header
// ("ZOKK", total size, version 1, reserved word) and the chunks after it.
// The archive is the root of its chunk tree.
class ZokkFile : public ZokkChunk
{
public:
    static constexpr u64 FileHeaderSize = 18;
    static constexpr u16 Version = 1;

    ZokkFile();
    ~ZokkFile() override;

    [[nodiscard]] bool Open(const Path& path, const OpenMode& mode, bool create);
    // Opens the archive for reading only; the first change reopens the file
    // for writing, when its attributes allow it.
    [[nodiscard]] bool OpenReadOnlyUntilWritten(const Path& path);
    // Turns an empty file into an archive with `create`; otherwise checks the
    // header. A non-empty file is never overwritten.
    [[nodiscard]] bool Attach(File* file, bool create);

    [[nodiscard]] bool WriteHeader() override;
    [[nodiscard]] bool SetDataSize(u64 size) override;
    [[nodiscard]] bool MoveData(u64 from, u64 to, u64 count) override;
    [[nodiscard]] bool ReadAt(u64 position, u64 size, void* buffer, u64* done) override;
    [[nodiscard]] bool WriteAt(u64 position, u64 size, const void* data, u64* done) override;

    static void SerializeHeader(u64 totalSize, u32 reserved, u8 (&bytes)[FileHeaderSize]);

    const RefPointer<File>& GetFile() const { return file; }
    // Opened for writing, or can be reopened so at the first change.
    bool IsWritable() const;

private:
    bool EnsureWritable();
    [[nodiscard]] bool ReadFileHeader();

    RefPointer<File> file;
    // Where to reopen the file for writing while the archive is read-only.
    Path path;
    bool writeDeferred = false;
};

} // namespace VARO
