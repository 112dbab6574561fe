#include "Storage/Directory.h"

#include "Storage/File.h"
#include "Storage/FileSystemLock.h"

namespace VARO {

namespace {

String SiblingName(const String& name, const char* suffix)
{
    String sibling(name);
    sibling.Append(suffix);
    return sibling;
}

bool WriteWholeFile(Directory& directory, const String& name, const void* bytes, u64 count)
{
    const u64 empty = 0;
    RefPointer<File> file(directory.OpenElementFile(name, ModeWrite, true, &empty));
    if (!file)
        return false;
    u64 written = 0;
    if (count != 0 && (!file->WriteAt(0, count, bytes, &written) || written != count))
        return false;
    return file->GetSize() == count;
}

// Only a file is ever removed under a temporary name: anything else there is
// not ours, and the save fails.
void RemoveTemporaryFile(Directory& directory, const String& name)
{
    if (directory.ElementFileExists(name))
        directory.RemoveElement(name, true);
}

} // namespace

bool Directory::ReplaceElementFile(const String& childName, const void* bytes, u64 count)
{
    FileSystemLock lock;
    if (!IsSafeComponentName(childName))
        return false;
    const String temporaryName = SiblingName(childName, ".saving~");
    const String backupName = SiblingName(childName, ".replaced~");
    const bool hadTarget = ElementFileExists(childName);
    Attributes oldAttributes = 0;
    if (hadTarget && !GetElementAttributes(childName, oldAttributes))
        return false;
    RemoveTemporaryFile(*this, temporaryName);
    if (!WriteWholeFile(*this, temporaryName, bytes, count) ||
        (hadTarget && !SetElementAttributes(temporaryName, oldAttributes)))
    {
        RemoveTemporaryFile(*this, temporaryName);
        return false;
    }
    // Every step can be undone, so the old file always exists under one of
    // the two names until the new one is in place.
    if (hadTarget)
    {
        RemoveTemporaryFile(*this, backupName);
        if (!RenameElement(childName, backupName))
        {
            RemoveTemporaryFile(*this, temporaryName);
            return false;
        }
    }
    if (!RenameElement(temporaryName, childName))
    {
        if (hadTarget)
            RenameElement(backupName, childName);
        RemoveTemporaryFile(*this, temporaryName);
        return false;
    }
    if (hadTarget)
        RemoveTemporaryFile(*this, backupName);
    return true;
}

} // namespace VARO
