/*
 * Puts the file-system mutex around each transfer, size and position call and passes it on to the
 * volume's own Do function, which can therefore rely on the mutex being held. MoveData is built on
 * those public calls and takes the same mutex again inside them, which works because it is
 * recursive. Holding it throughout keeps the calls of other threads out of a half-done move.
 */
#include "Storage/File.h"

#include "Storage/FileSystemLock.h"

#include <algorithm>
#include <memory>
#include <new>

namespace VARO {

namespace {

constexpr u64 MoveBlockSize = 0x20000;

} // namespace

File::File(const String& elementName, Directory* parentDirectory, const OpenMode& openMode)
    : DirectoryElement(elementName, parentDirectory), mode(openMode)
{
}

Attributes File::GetAttributes()
{
    return AttributeReadable;
}

bool File::ReadAt(u64 position, u64 size, void* buffer, u64* done)
{
    FileSystemLock lock;
    return DoReadAt(position, size, buffer, done);
}

bool File::WriteAt(u64 position, u64 size, const void* data, u64* done)
{
    FileSystemLock lock;
    return DoWriteAt(position, size, data, done);
}

bool File::Read(u64 size, void* buffer, u64* done)
{
    FileSystemLock lock;
    return DoRead(size, buffer, done);
}

bool File::Write(u64 size, const void* data, u64* done)
{
    FileSystemLock lock;
    return DoWrite(size, data, done);
}

u64 File::GetSize()
{
    FileSystemLock lock;
    return DoGetSize();
}

bool File::SetSize(u64 size)
{
    FileSystemLock lock;
    return DoSetSize(size);
}

u64 File::GetPosition()
{
    FileSystemLock lock;
    return DoGetPosition();
}

bool File::Seek(u64 position)
{
    FileSystemLock lock;
    return DoSeek(position);
}

bool File::MoveData(u64 from, u64 to, u64 count)
{
    FileSystemLock lock;
    if (to > UINT64_MAX - count || from > UINT64_MAX - count)
        return false;
    u64 chunk = std::min(count, MoveBlockSize);
    // When the target lies above the source, blocks go from last to first, so no source byte is
    // overwritten before it is read. Moving 0x50000 bytes from 0 to 0x10000 reads at 0x30000,
    // 0x10000 and 0, the last block being 0x10000 long.
    const bool fromEnd = from < to;
    u64 readPosition = fromEnd ? from + count - chunk : from;
    u64 writePosition = fromEnd ? to + count - chunk : to;

    // Growing comes first because a move from the end writes its last block first, and MacOSXFile
    // refuses a write that starts past the end.
    if (GetSize() < to + count && !SetSize(to + count))
        return false;
    if (count == 0)
        return true;

    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[chunk]);
    if (!buffer)
        return false;
    u64 remaining = count;
    while (chunk > 0)
    {
        if (!ReadAt(readPosition, chunk, buffer.get(), nullptr))
            return false;
        if (!WriteAt(writePosition, chunk, buffer.get(), nullptr))
            return false;
        remaining -= chunk;
        const u64 nextChunk = std::min(remaining, MoveBlockSize);
        if (fromEnd)
        {
            readPosition -= nextChunk;
            writePosition -= nextChunk;
        }
        else
        {
            readPosition += chunk;
            writePosition += chunk;
        }
        chunk = nextChunk;
    }
    return true;
}

} // namespace VARO
