#include "Storage/Zip/ZipStorageFile.h"

#include "Storage/FileSystemLock.h"
#include "Storage/Zip/ZipFileHeader.h"
#include "Storage/Zip/ZipStorageVolume.h"
#include "Storage/Zip/ZipTreeNode.h"

#include <algorithm>

namespace VARO {

ZipStorageFile::ZipStorageFile(const String& elementName, Directory* parentDirectory,
                               const OpenMode& openMode, ZipStorageVolume* owningVolume,
                               ZipTreeNode* treeNode)
    : File(elementName, parentDirectory, openMode), volume(owningVolume), node(treeNode),
      member(treeNode->GetHeader())
{
    FileSystemLock lock;
    member->handles.Add(openMode);
}

ZipStorageFile::~ZipStorageFile()
{
    FileSystemLock lock;
    member->handles.Remove(mode);
    // Changes that could not be written stay in memory for a retry. Where the
    // data begins stays known (every edit keeps it up to date), so opening the
    // member again reads no local header.
    if (!member->IsOpen() && !member->dirty)
        member->FreeSegments();
}

void ZipStorageFile::FinalRelease()
{
    {
        FileSystemLock lock;
        // The last writer writes back, whatever readers remain.
        // A release has no caller to tell; the member stays dirty and is
        // tried again when the volume goes.
        if (member->dirty && (mode & ModeWrite) != 0 && member->handles.GetWriters() == 1)
            (void)volume->FlushMember(member.Get());
    }
    File::FinalRelease();
}

bool ZipStorageFile::Flush()
{
    FileSystemLock lock;
    if ((mode & ModeWrite) == 0)
        return false;
    return volume->FlushMember(member.Get());
}

bool ZipStorageFile::SetAttributes(const Attributes& attributes)
{
    FileSystemLock lock;
    member->attributes = static_cast<Attributes>(attributes & ~AttributeDirectory);
    return true;
}

Attributes ZipStorageFile::GetAttributes()
{
    return member->attributes;
}

bool ZipStorageFile::SetTimes(const Times& times)
{
    FileSystemLock lock;
    member->times = times;
    return true;
}

Times ZipStorageFile::GetTimes()
{
    return member->times;
}

bool ZipStorageFile::DoReadAt(u64 at, u64 size, void* buffer, u64* done)
{
    SetDone(done, 0);
    if ((mode & ModeRead) == 0 || at > member->uncompressedSize)
        return false;
    if (size == 0)
        return true;
    u64 count = std::min<u64>(size, member->uncompressedSize - at);
    if (count > 0 && !member->HasData() && member->method == ZipFileHeader::MethodDeflated)
    {
        // The whole member at once goes straight into the reader's buffer; anything else
        // needs the member's data in memory.
        if (at == 0 && count == member->uncompressedSize)
        {
            if (!volume->InflateMemberInto(member.Get(), buffer))
                return false;
            position = count;
            SetDone(done, count);
            return count == size;
        }
        if (!volume->LoadMemberData(member.Get()))
            return false;
    }
    if (member->HasData())
    {
        member->CopyOut(at, count, buffer);
    }
    else if (count > 0)
    {
        u64 delivered = 0;
        // A read that stops early tells by the bytes delivered.
        (void)volume->ReadMemberData(member.Get(), at, count, buffer, &delivered);
        count = delivered;
    }
    position = at + count;
    SetDone(done, count);
    return count == size;
}

bool ZipStorageFile::DoWriteAt(u64 at, u64 size, const void* data, u64* done)
{
    SetDone(done, 0);
    if ((mode & ModeWrite) == 0 || at > member->uncompressedSize)
        return false;
    if (size == 0)
        return true;
    const u64 end = at + size;
    if (end < at || end > UINT32_MAX)
        return false;
    if (end > member->uncompressedSize && !DoSetSize(end))
        return false;
    member->CopyIn(at, size, data);
    member->dirty = true;
    position = end;
    SetDone(done, size);
    return true;
}

bool ZipStorageFile::DoRead(u64 size, void* buffer, u64* done)
{
    return DoReadAt(position, size, buffer, done);
}

bool ZipStorageFile::DoWrite(u64 size, const void* data, u64* done)
{
    return DoWriteAt(position, size, data, done);
}

u64 ZipStorageFile::DoGetSize()
{
    return member->uncompressedSize;
}

bool ZipStorageFile::DoSetSize(u64 size)
{
    if ((mode & ModeWrite) == 0 || size > UINT32_MAX)
        return false;
    const u64 oldSize = member->uncompressedSize;
    if (size == oldSize)
        return true;
    if (size < oldSize)
    {
        member->TrimSegments(size);
        position = std::min(position, size);
    }
    else
    {
        if (member->GetCapacity() < size && !member->AppendCapacity(size - oldSize))
            return false;
        // Capacity left from an earlier shrink still holds old bytes.
        member->Zero(oldSize, size);
    }
    member->uncompressedSize = static_cast<u32>(size);
    member->dirty = true;
    return true;
}

u64 ZipStorageFile::DoGetPosition()
{
    return position;
}

bool ZipStorageFile::DoSeek(u64 to)
{
    if (to > member->uncompressedSize)
        return false;
    position = to;
    return true;
}

} // namespace VARO
