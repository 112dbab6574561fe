/*
 * Reads and writes a native file through one descriptor, with a position kept in the object
 * instead of the kernel's. ReadFrom and WriteFrom loop until all bytes are moved or the system
 * stops them, and the Do functions around them update the position and the reported count. The
 * size last seen is remembered so that consecutive writes need no system call to check their
 * start. None of these functions lock; the public calls of File do that.
 */
#include "Storage/MacOSXFile.h"

#include "Storage/MacOSXNativePath.h"
#include "Storage/MacOSXOpenPaths.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace VARO {

namespace {

// The most one read or write call is asked to move; larger transfers loop.
constexpr u64 TransferStep = 1ULL << 30;
// Offsets go to the system as signed off_t, so anything larger would become negative.
constexpr u64 LargestOffset = static_cast<u64>(INT64_MAX);

} // namespace

MacOSXFile::MacOSXFile(const String& elementName, Directory* parentDirectory, const OpenMode& openMode,
                       const std::string& nativePath, int openHandle)
    : File(elementName, parentDirectory, openMode), path(nativePath), handle(openHandle)
{
    MacOSXOpenPaths::Add(nativePath);
}

MacOSXFile::~MacOSXFile()
{
    MacOSXOpenPaths::Remove(path);
    close(handle);
}

bool MacOSXFile::SetAttributes(const Attributes& attributes)
{
    return MacOSXNativePath::WriteAttributes(path, attributes);
}

Attributes MacOSXFile::GetAttributes()
{
    return MacOSXNativePath::ReadAttributes(path);
}

bool MacOSXFile::SetTimes(const Times& times)
{
    return MacOSXNativePath::WriteTimes(path, times);
}

Times MacOSXFile::GetTimes()
{
    Times times;
    // Times that cannot be read stay zero.
    (void)MacOSXNativePath::ReadTimes(path, times);
    return times;
}

bool MacOSXFile::ReadFrom(u64 from, u64 size, void* buffer, u64& total)
{
    u8* target = static_cast<u8*>(buffer);
    total = 0;
    while (total < size)
    {
        // Asks again for what is missing after a short read. `total` holds the bytes already read
        // even when the function then fails.
        const ssize_t count = pread(handle, target + total, std::min(size - total, TransferStep),
                                    static_cast<off_t>(from + total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        // End of file: the loop stops, and the result is false because fewer bytes came than were
        // asked for.
        if (count == 0)
            break;
        total += static_cast<u64>(count);
    }
    return total == size;
}

bool MacOSXFile::WriteFrom(u64 from, u64 size, const void* data, u64& total)
{
    const u8* source = static_cast<const u8*>(data);
    total = 0;
    // Short writes go on where they stopped; a full disk or any other error fails.
    while (total < size)
    {
        const ssize_t count = pwrite(handle, source + total, std::min(size - total, TransferStep),
                                     static_cast<off_t>(from + total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        total += static_cast<u64>(count);
    }
    // Noted even after a failed write, since the bytes that did arrive may have made the file
    // longer.
    NoteWrittenUpTo(from + total);
    return total == size;
}

bool MacOSXFile::MayStartAt(u64 from)
{
    // The remembered size may only accept a start. A refusal needs a fresh look, as the file may
    // have grown through another handle.
    if (sizeKnown && from <= knownSize)
        return true;
    return from <= DoGetSize();
}

void MacOSXFile::NoteWrittenUpTo(u64 end)
{
    if (sizeKnown && end > knownSize)
        knownSize = end;
}

bool MacOSXFile::DoReadAt(u64 at, u64 size, void* buffer, u64* done)
{
    SetDone(done, 0);
    if (at > LargestOffset)
        return false;
    u64 total = 0;
    // In a file of 100 bytes, reading 20 at 90 returns false with done 10 and position 100.
    // Reading at 150 also fails but leaves the position alone.
    const bool complete = ReadFrom(at, size, buffer, total);
    // Nothing read may mean a start past the end, which moves nothing.
    if (total == 0 && !MayStartAt(at))
        return false;
    position = at + total;
    SetDone(done, total);
    return complete;
}

bool MacOSXFile::DoWriteAt(u64 at, u64 size, const void* data, u64* done)
{
    SetDone(done, 0);
    // No holes: a write starts inside the file or at its end.
    if (at > LargestOffset || !MayStartAt(at))
        return false;
    u64 total = 0;
    const bool complete = WriteFrom(at, size, data, total);
    position = at + total;
    SetDone(done, total);
    return complete;
}

bool MacOSXFile::DoRead(u64 size, void* buffer, u64* done)
{
    u64 total = 0;
    // No check of the start here: DoSeek and DoSetSize keep the position within the file's size.
    const bool complete = ReadFrom(position, size, buffer, total);
    position += total;
    SetDone(done, total);
    return complete;
}

bool MacOSXFile::DoWrite(u64 size, const void* data, u64* done)
{
    u64 total = 0;
    const bool complete = WriteFrom(position, size, data, total);
    position += total;
    SetDone(done, total);
    return complete;
}

u64 MacOSXFile::DoGetSize()
{
    struct stat info;
    if (fstat(handle, &info) != 0)
        return 0;
    knownSize = static_cast<u64>(info.st_size);
    sizeKnown = true;
    return knownSize;
}

bool MacOSXFile::DoSetSize(u64 size)
{
    if (size > LargestOffset || ftruncate(handle, static_cast<off_t>(size)) != 0)
    {
        // After a failure the remembered size is dropped, so the next check asks the system.
        sizeKnown = false;
        return false;
    }
    knownSize = size;
    sizeKnown = true;
    // Shrinking pulls the position back: at 80, a cut to 50 leaves it at 50.
    position = std::min(position, size);
    return true;
}

u64 MacOSXFile::DoGetPosition()
{
    return position;
}

bool MacOSXFile::DoSeek(u64 to)
{
    if (to > DoGetSize())
        return false;
    position = to;
    return true;
}

} // namespace VARO
