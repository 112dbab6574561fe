/*
 * Gives each input a folder of its own inside the shared memory volume. The constructor starts the
 * program, looks up the volume and makes a freshly numbered folder; the destructor looks the
 * volume up again and removes that folder by name. Files are written relative to the folder, while
 * the two path methods name them for code that opens files itself.
 */
#include "Support/FuzzMemoryFolder.h"

#include "Storage/File.h"
#include "Storage/MemoryStorageFactory.h"
#include "Storage/RootDirectory.h"
#include "Support/FuzzTarget.h"

namespace VARO {
namespace Fuzz {

namespace {

RefPointer<Directory> OpenVolume()
{
    return RootDirectory::Get()->OpenDirectory(String(MemoryStorageFactory::GetVolumeName()), false);
}

} // namespace

FuzzMemoryFolder::FuzzMemoryFolder()
{
    InitializeProgram();
    // Counts across all instances in the process, so the names run fuzz1, fuzz2 and so on without
    // repeating.
    static u32 serial = 0;
    name = "fuzz";
    name.Append(++serial);
    RefPointer<Directory> volume = OpenVolume();
    Check(static_cast<bool>(volume), "the memory volume is mounted");
    folder = volume->OpenDirectory(name, true);
    Check(static_cast<bool>(folder), "a folder can be made in the memory volume");
}

FuzzMemoryFolder::~FuzzMemoryFolder()
{
    // Lets go of this object's reference before the directory is removed.
    folder = nullptr;
    if (RefPointer<Directory> volume = OpenVolume())
        volume->Remove(name, true);
}

String FuzzMemoryFolder::ProgramPath(const char* relative) const
{
    String path(MemoryStorageFactory::GetVolumeName());
    path += "/";
    path += name;
    path += "/";
    path += relative;
    return path;
}

Path FuzzMemoryFolder::PathTo(const char* fileName) const
{
    Path path;
    path.SetFromElement(folder.Get());
    Check(path.Append(String(fileName)), "a path names a file of the memory folder");
    return path;
}

bool FuzzMemoryFolder::WriteFile(const char* relative, const void* bytes, std::size_t size)
{
    BasicArray<String> components;
    Directory::SplitPath(String(relative), components);
    // A path without components names no file, and GetLast below needs at least one.
    if (components.IsEmpty())
        return false;
    const String fileName = components.GetLast();
    components.RemoveLast();
    RefPointer<Directory> parent = components.IsEmpty() ? folder : folder->OpenDirectory(components, true);
    if (!parent)
        return false;
    RefPointer<File> file = parent->OpenFile(fileName, ModeRead | ModeWrite, true, nullptr);
    // Cutting the file to zero first keeps the tail of longer earlier contents from surviving a
    // shorter write.
    return file && file->SetSize(0) && file->WriteAt(0, size, bytes, nullptr);
}

} // namespace Fuzz
} // namespace VARO
