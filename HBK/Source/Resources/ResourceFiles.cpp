#include "Resources/ResourceFiles.h"

#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

String SiblingName(const String& name, const char* suffix)
{
    String sibling(name);
    sibling.Append(suffix);
    return sibling;
}

// Only a file is ever removed under the temporary name: anything else there
// is not ours, and the save fails.
void RemoveTemporaryFile(Directory& directory, const String& name)
{
    if (directory.FileExists(name))
        directory.Remove(name, false);
}

bool WriteAll(Directory& directory, const String& name, const void* bytes, u32 count)
{
    RefPointer<File> file = directory.OpenFile(name, ModeWrite, true, nullptr);
    if (!file || !file->SetSize(0))
        return false;
    u64 written = 0;
    if (count != 0 && (!file->WriteAt(0, count, bytes, &written) || written != count))
        return false;
    return file->GetSize() == count;
}

} // namespace

bool ReplaceFileContents(const Path& path, const void* bytes, u32 count)
{
    const RefPointer<Directory>& directory = path.GetDirectory();
    const String& name = path.GetName();
    if (!directory || name.IsEmpty())
        return false;
    const String temporaryName = SiblingName(name, ".saving~");
    const String backupName = SiblingName(name, ".replaced~");
    RemoveTemporaryFile(*directory, temporaryName);
    if (!WriteAll(*directory, temporaryName, bytes, count))
    {
        RemoveTemporaryFile(*directory, temporaryName);
        return false;
    }
    // Renames are atomic, so the old file always exists under one of the
    // two names until the new one is in place.
    FileSystemLock lock;
    const bool hadTarget = directory->FileExists(name);
    if (hadTarget)
    {
        RemoveTemporaryFile(*directory, backupName);
        if (!directory->RenameElement(name, backupName))
        {
            RemoveTemporaryFile(*directory, temporaryName);
            return false;
        }
    }
    if (!directory->RenameElement(temporaryName, name))
    {
        if (hadTarget)
            directory->RenameElement(backupName, name);
        RemoveTemporaryFile(*directory, temporaryName);
        return false;
    }
    if (hadTarget)
        RemoveTemporaryFile(*directory, backupName);
    return true;
}

} // namespace VARO
