/*
 * Connects the chunk tree to a real file: as the root chunk, the archive receives the positions
 * its children pass up and hands them to the File unchanged. Open and OpenReadOnlyUntilWritten
 * obtain a handle, and Attach keeps it only if the header fits or a new one could be written.
 * Changes pass through EnsureWritable first, which may swap a read-only handle for a writable one.
 * The total size in the header mirrors the file's length and is also used to check the file after
 * that swap.
 */
#include "Storage/Zok/ZokkFile.h"

#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/Zok/Stream.h"

#include <cstring>

namespace VARO {

namespace {

constexpr char Magic[4] = {'Z', 'O', 'K', 'K'};

} // namespace

ZokkFile::ZokkFile() : ZokkChunk(FileHeaderSize, this) {}

ZokkFile::~ZokkFile() = default;

bool ZokkFile::Open(const Path& archivePath, const OpenMode& mode, bool create)
{
    if (file)
        return false;
    RefPointer<File> opened = archivePath.OpenFile(mode, create);
    return opened && Attach(opened.Get(), create);
}

bool ZokkFile::OpenReadOnlyUntilWritten(const Path& archivePath)
{
    if (!Open(archivePath, ModeRead | ModeShareRead, false))
        return false;
    path = archivePath;
    // A file whose attributes forbid writing is never reopened: IsWritable and EnsureWritable then
    // answer false.
    writeDeferred = (file->GetAttributesLocked() & AttributeWritable) != 0;
    return true;
}

bool ZokkFile::Attach(File* opened, bool create)
{
    if (file || opened == nullptr)
        return false;
    // Set before the checks because WriteHeader and ReadFileHeader work through the member; on
    // failure it is cleared again, so another Attach can follow.
    file = opened;
    if (create && file->GetSize() == 0)
    {
        header.totalSize = FileHeaderSize;
        header.reserved = 0;
        if (file->SetSize(FileHeaderSize) && WriteHeader())
            return true;
    }
    else if (ReadFileHeader())
    {
        return true;
    }
    file = nullptr;
    return false;
}

bool ZokkFile::ReadFileHeader()
{
    u8 bytes[FileHeaderSize];
    u64 read = 0;
    if (!file->ReadAt(0, FileHeaderSize, bytes, &read) || read != FileHeaderSize)
        return false;
    if (std::memcmp(bytes, Magic, sizeof(Magic)) != 0)
        return false;
    Stream stream(static_cast<const void*>(bytes + sizeof(Magic)), FileHeaderSize - sizeof(Magic), true);
    u64 totalSize = 0;
    u16 version = 0;
    u32 reserved = 0;
    if (!stream.ReadU64(totalSize) || !stream.ReadU16(version) || !stream.ReadU32(reserved))
        return false;
    // The stored size includes the file header, so an archive without chunks stores 18. A file cut
    // short or extended since then is refused here.
    if (version != Version || totalSize != file->GetSize())
        return false;
    header.totalSize = totalSize;
    header.reserved = reserved;
    return true;
}

bool ZokkFile::WriteHeader()
{
    if (!EnsureWritable())
        return false;
    u8 bytes[FileHeaderSize];
    SerializeHeader(header.totalSize, header.reserved, bytes);
    return file->WriteAt(0, FileHeaderSize, bytes, nullptr);
}

void ZokkFile::SerializeHeader(u64 totalSize, u32 reserved, u8 (&bytes)[FileHeaderSize])
{
    std::memcpy(bytes, Magic, sizeof(Magic));
    Stream stream(static_cast<void*>(bytes + sizeof(Magic)), FileHeaderSize - sizeof(Magic), true);
    stream.WriteU64(totalSize);
    stream.WriteU16(Version);
    stream.WriteU32(reserved);
}

bool ZokkFile::SetDataSize(u64 size)
{
    // The upper limit keeps FileHeaderSize + size from wrapping round.
    if (!EnsureWritable() || size > UINT64_MAX / 2)
        return false;
    if (!file->SetSize(FileHeaderSize + size))
        return false;
    // Takes the length the file really has, so the header stays true even if that differs from the
    // request, which is still reported as failure.
    header.totalSize = file->GetSize();
    return WriteHeader() && header.totalSize == FileHeaderSize + size;
}

bool ZokkFile::MoveData(u64 from, u64 to, u64 count)
{
    return EnsureWritable() && file->MoveData(from, to, count);
}

bool ZokkFile::ReadAt(u64 position, u64 size, void* buffer, u64* done)
{
    if (!file)
    {
        if (done != nullptr)
            *done = 0;
        return false;
    }
    return file->ReadAt(position, size, buffer, done);
}

bool ZokkFile::WriteAt(u64 position, u64 size, const void* data, u64* done)
{
    if (!EnsureWritable())
    {
        if (done != nullptr)
            *done = 0;
        return false;
    }
    return file->WriteAt(position, size, data, done);
}

bool ZokkFile::IsWritable() const
{
    return file && ((file->GetMode() & ModeWrite) != 0 || writeDeferred);
}

bool ZokkFile::EnsureWritable()
{
    if (!file)
        return false;
    if ((file->GetMode() & ModeWrite) != 0)
        return true;
    if (!writeDeferred)
        return false;

    // The read handle goes first: a volume that counts handles would refuse
    // a writer while it does not share writing.
    FileSystemLock lock;
    // Cleared before the attempt, so a refused reopening is not tried again at the next change.
    writeDeferred = false;
    file = nullptr;
    RefPointer<File> writable = path.OpenFile(ModeRead | ModeWrite, false);
    // Nothing holds the file between the two openings; another length means that the sizes and
    // offsets in memory may no longer fit it.
    if (writable && writable->GetSize() == header.totalSize)
    {
        file = writable;
        return true;
    }
    // Lets go of a writer with the wrong length, then returns to reading so that open chunks stay
    // readable. If the length has changed, the archive is left without a file and ReadAt reports 0
    // bytes.
    writable = nullptr;
    file = path.OpenFile(ModeRead | ModeShareRead, false);
    if (file && file->GetSize() != header.totalSize)
        file = nullptr;
    return false;
}

} // namespace VARO
