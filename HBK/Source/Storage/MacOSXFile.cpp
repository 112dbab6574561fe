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
constexpr u64 LargestOffset = static_cast<u64>(INT64_MAX);

void SetDone(u64* done, u64 value)
{
    if (done != nullptr)
        *done = value;
}

} // namespace

MacOSXFile::MacOSXFile(const String& name, Directory* parent, const OpenMode& mode, const std::string& path,
                       int handle)
    : File(name, parent, mode), path(path), handle(handle)
{
    MacOSXOpenPaths::Add(path);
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
    MacOSXNativePath::ReadTimes(path, times);
    return times;
}

bool MacOSXFile::DoReadAt(u64 position, u64 size, void* buffer, u64* done)
{
    SetDone(done, 0);
    if (!Seek(position))
        return false;
    return Read(size, buffer, done);
}

bool MacOSXFile::DoWriteAt(u64 position, u64 size, const void* data, u64* done)
{
    SetDone(done, 0);
    if (!Seek(position))
        return false;
    return Write(size, data, done);
}

bool MacOSXFile::DoRead(u64 size, void* buffer, u64* done)
{
    u8* target = static_cast<u8*>(buffer);
    u64 total = 0;
    while (total < size)
    {
        const ssize_t count = read(handle, target + total, std::min(size - total, TransferStep));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
        {
            SetDone(done, total);
            return false;
        }
        if (count == 0)
            break;
        total += static_cast<u64>(count);
    }
    SetDone(done, total);
    return total == size;
}

bool MacOSXFile::DoWrite(u64 size, const void* data, u64* done)
{
    const u8* source = static_cast<const u8*>(data);
    u64 total = 0;
    // Short writes go on where they stopped; a full disk or any other error fails.
    while (total < size)
    {
        const ssize_t count = write(handle, source + total, std::min(size - total, TransferStep));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
        {
            SetDone(done, total);
            return false;
        }
        total += static_cast<u64>(count);
    }
    SetDone(done, total);
    return true;
}

u64 MacOSXFile::DoGetSize()
{
    struct stat info;
    if (fstat(handle, &info) != 0)
        return 0;
    return static_cast<u64>(info.st_size);
}

bool MacOSXFile::DoSetSize(u64 size)
{
    const u64 position = DoGetPosition();
    if (size > LargestOffset || ftruncate(handle, static_cast<off_t>(size)) != 0)
    {
        lseek(handle, static_cast<off_t>(position), SEEK_SET);
        return false;
    }
    return lseek(handle, static_cast<off_t>(std::min(position, size)), SEEK_SET) >= 0;
}

u64 MacOSXFile::DoGetPosition()
{
    const off_t position = lseek(handle, 0, SEEK_CUR);
    return position < 0 ? 0 : static_cast<u64>(position);
}

bool MacOSXFile::DoSeek(u64 position)
{
    if (position > DoGetSize())
        return false;
    return lseek(handle, static_cast<off_t>(position), SEEK_SET) >= 0;
}

} // namespace VARO
