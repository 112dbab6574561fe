/*
 * Implements an open file of the archive: the bytes lie in a data chunk, while length, times and
 * attributes belong to the tree entry, which handles on the same file share. Reads and writes
 * check their start against the entry's length and then go to the chunk at the same position. When
 * the length changes, the chunk changes first and the tree follows.
 */
#include "Storage/Zok/ZokkStorageFile.h"

#include "Storage/Zok/MonolithTreeFile.h"
#include "Storage/Zok/ZokkChunk.h"
#include "Storage/Zok/ZokkStorageVolume.h"

namespace VARO {

ZokkStorageFile::ZokkStorageFile(Directory* parentDirectory, const OpenMode& openMode,
                                 ZokkStorageVolume* owningVolume, MonolithTreeFile* treeEntry,
                                 RefPointer<ZokkChunk> fileChunk)
    : File(treeEntry->GetName(), parentDirectory, openMode), volume(owningVolume), entry(treeEntry),
      dataChunk(std::move(fileChunk))
{
    treeEntry->AddHandle(openMode);
}

ZokkStorageFile::~ZokkStorageFile()
{
    // Must pass the mode the constructor registered, so that the entry's record of open handles
    // balances.
    entry->RemoveHandle(mode);
}

bool ZokkStorageFile::SetAttributes(const Attributes& attributes)
{
    return volume->SetEntryAttributes(*entry, attributes);
}

Attributes ZokkStorageFile::GetAttributes()
{
    return volume->GetEntryAttributes(*entry);
}

bool ZokkStorageFile::SetTimes(const Times& times)
{
    return volume->SetEntryTimes(*entry, times);
}

Times ZokkStorageFile::GetTimes()
{
    return entry->GetTimes();
}

bool ZokkStorageFile::SetInfo(const Attributes& attributes, const Times& times)
{
    return volume->SetEntryInfo(*entry, attributes, times);
}

bool ZokkStorageFile::ResizeEntry(MonolithTreeFile& file, ZokkChunk& chunk, u64 size)
{
    const u64 old = file.GetSize();
    if (size == old)
        return true;
    // The chunk goes first: if it refuses, the tree keeps the old size and both still agree, as
    // opening the file requires.
    if (!chunk.ResizeData(size))
        return false;
    file.SetSizeInMemory(size);
    // Growing uncovers bytes that belonged to other chunks before they moved.
    const bool zeroed = size < old || chunk.ZeroData(old, size - old);
    // Saved even if zeroing failed, because the chunk already has the new size; either failure is
    // reported.
    const bool saved = file.Save();
    return zeroed && saved;
}

bool ZokkStorageFile::DoReadAt(u64 at, u64 size, void* buffer, u64* done)
{
    if ((mode & ModeRead) == 0)
        return false;
    if (at > entry->GetSize())
    {
        SetDone(done, 0);
        return false;
    }
    u64 read = 0;
    const bool ok = dataChunk->ReadData(at, size, buffer, &read);
    // Moves by the bytes really read, even on failure: 30 bytes read at 100 leave the position at
    // 130.
    position = at + read;
    SetDone(done, read);
    return ok;
}

bool ZokkStorageFile::DoWriteAt(u64 at, u64 size, const void* data, u64* done)
{
    if ((mode & ModeWrite) == 0)
        return false;
    if (at > entry->GetSize())
    {
        SetDone(done, 0);
        return false;
    }
    u64 written = 0;
    bool ok = dataChunk->WriteData(at, size, data, &written);
    position = at + written;
    SetDone(done, written);
    // Writing 8 bytes at 6 into a 10-byte file makes it 14 long. Compared even after a failed
    // write, since the chunk may have grown before the failure.
    if (dataChunk->GetDataSize() != entry->GetSize())
    {
        entry->SetSizeInMemory(dataChunk->GetDataSize());
        ok = entry->Save() && ok;
    }
    return ok;
}

bool ZokkStorageFile::DoRead(u64 size, void* buffer, u64* done)
{
    return DoReadAt(position, size, buffer, done);
}

bool ZokkStorageFile::DoWrite(u64 size, const void* data, u64* done)
{
    return DoWriteAt(position, size, data, done);
}

u64 ZokkStorageFile::DoGetSize()
{
    return entry->GetSize();
}

bool ZokkStorageFile::DoSetSize(u64 size)
{
    if (size == entry->GetSize())
        return true;
    if ((mode & ModeWrite) == 0 || !ResizeEntry(*entry, *dataChunk, size))
        return false;
    // Only this handle's position is pulled back; another one left beyond the new end has its
    // reads and writes refused until it seeks.
    if (position > size)
        position = size;
    return true;
}

u64 ZokkStorageFile::DoGetPosition()
{
    return position;
}

bool ZokkStorageFile::DoSeek(u64 at)
{
    if (at > entry->GetSize())
        return false;
    position = at;
    return true;
}

} // namespace VARO
