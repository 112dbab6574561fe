/*
 * Loads a file's content into a string. The overloads taking a path or a directory open the file
 * without creating it, sharing it with other readers only, and pass it to the overload that reads.
 * That one fills a local buffer and assigns `out` last, so a failure on the way leaves `out` as it
 * was.
 */
#include "Storage/ReadFileToAString.h"

#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

constexpr OpenMode ReadMode = ModeRead | ModeShareRead;

} // namespace

bool ReadFileToAString(File* file, AString& out)
{
    if (file == nullptr)
        return false;
    const u64 size = file->GetSize();
    // An AString holds under 4 GiB; a larger file is refused, not cut.
    if (size >= UINT32_MAX)
        return false;
    const u32 length = static_cast<u32>(size);
    AString buffer;
    // The size test above keeps length + 1 from wrapping to 0.
    if (!buffer.Reserve(length + 1, true))
        return false;
    if (!file->Read(length, buffer.GetBuffer(), nullptr))
        return false;
    // The read wrote straight into the buffer, so the string has to be told its length.
    buffer.SetLength(length);
    out = buffer;
    return true;
}

bool ReadFileToAString(const Path& path, AString& out)
{
    RefPointer<File> file = path.OpenFile(ReadMode, false);
    return file && ReadFileToAString(file.Get(), out);
}

bool ReadFileToAString(Directory* directory, const Path& name, AString& out)
{
    if (directory == nullptr)
        return false;
    RefPointer<File> file = directory->OpenFile(name.GetString(false), ReadMode, false, nullptr);
    return file && ReadFileToAString(file.Get(), out);
}

} // namespace VARO
