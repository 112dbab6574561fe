/*
 * Turns operations on named children into work on native paths. A name is checked as a single
 * component and matched to an entry on disk, mostly through ChildPath, and MacOSXNativePath then
 * acts on the resulting path. Attributes, times and listings are read from disk at each call.
 * Directories and files are recorded in MacOSXOpenPaths for as long as their objects live, and
 * RemoveElement refuses a path found there.
 */
#include "Storage/MacOSXDirectory.h"

#include "Base/AString.h"

#include "Storage/FileSystemLock.h"
#include "Storage/MacOSXFile.h"
#include "Storage/MacOSXNativePath.h"
#include "Storage/MacOSXOpenPaths.h"
#include "Storage/MatchWildcard.h"

#include <sys/stat.h>
#include <unistd.h>

namespace VARO {

MacOSXDirectory::MacOSXDirectory(const String& elementName, Directory* parentDirectory,
                                 const std::string& nativePath)
    : Directory(elementName, parentDirectory), path(nativePath)
{
    MacOSXOpenPaths::Add(nativePath);
}

MacOSXDirectory::~MacOSXDirectory()
{
    MacOSXOpenPaths::Remove(path);
}

// True says only that the name can be a component, not that the entry exists. With only "Data.bin"
// in the folder, asking for "data.bin" gives the path and the actualName of "Data.bin"; with no
// match both keep the spelling asked for.
bool MacOSXDirectory::ChildPath(const String& childName, std::string& childPath, String* actualName) const
{
    if (!MacOSXNativePath::IsComponentName(childName))
        return false;
    childPath = MacOSXNativePath::ResolveChild(path, childName, actualName);
    return true;
}

bool MacOSXDirectory::SetAttributes(const Attributes& attributes)
{
    return MacOSXNativePath::WriteAttributes(path, attributes);
}

Attributes MacOSXDirectory::GetAttributes()
{
    return MacOSXNativePath::ReadAttributes(path);
}

bool MacOSXDirectory::SetTimes(const Times& times)
{
    return MacOSXNativePath::WriteTimes(path, times);
}

Times MacOSXDirectory::GetTimes()
{
    Times times;
    // Times that cannot be read stay zero.
    (void)MacOSXNativePath::ReadTimes(path, times);
    return times;
}

Directory* MacOSXDirectory::OpenElementDirectory(const String& childName)
{
    std::string childPath;
    String actualName;
    if (!ChildPath(childName, childPath, &actualName))
        return nullptr;
    return new MacOSXDirectory(actualName, this, childPath);
}

bool MacOSXDirectory::CreateElementDirectory(const String& childName)
{
    std::string childPath;
    if (!ChildPath(childName, childPath))
        return false;
    // A folder that matches apart from case has already been put into childPath, so mkdir fails on
    // it instead of making a twin.
    return mkdir(childPath.c_str(), 0777) == 0;
}

File* MacOSXDirectory::OpenElementFile(const String& childName, const OpenMode& mode, bool create,
                                       const u64* size)
{
    std::string childPath;
    String actualName;
    if (!ChildPath(childName, childPath, &actualName))
        return nullptr;
    int handle = MacOSXNativePath::OpenHandle(childPath, mode);
    // An existing file is never replaced: creating happens only when nothing is there.
    if (handle < 0 && create)
        handle = MacOSXNativePath::CreateHandle(childPath, mode);
    if (handle < 0)
        return nullptr;
    // A given size is applied to an existing file as well as a new one, so a pointer to 0 empties
    // it. The limit keeps the cast to the signed off_t from turning negative.
    if (size != nullptr &&
        (*size > static_cast<u64>(INT64_MAX) || ftruncate(handle, static_cast<off_t>(*size)) != 0 ||
         lseek(handle, 0, SEEK_SET) != 0))
    {
        close(handle);
        return nullptr;
    }
    // The descriptor now belongs to the file object, whose destructor closes it.
    return new MacOSXFile(actualName, this, mode, childPath, handle);
}

bool MacOSXDirectory::RemoveElement(const String& childName, bool force)
{
    std::string childPath;
    if (!ChildPath(childName, childPath) || MacOSXOpenPaths::Contains(childPath))
        return false;
    struct stat info;
    // lstat looks at the entry itself, so a link that leads nowhere can still be removed.
    if (lstat(childPath.c_str(), &info) != 0)
        return false;
    // Links are left out because attributes are read and written through them, which would change
    // the target instead of the link.
    if (force && !S_ISLNK(info.st_mode))
    {
        Attributes attributes = 0;
        if (!GetElementAttributes(childName, attributes))
            return false;
        // For a folder this adds the owner's write bit, needed to remove what is in it. For a
        // plain file WriteAttributes leaves the bits as they were; unlink depends on the folder's
        // permissions, not the file's.
        if ((attributes & AttributeRemovable) == 0 &&
            !SetElementAttributes(childName, attributes | AttributeRemovable))
            return false;
    }
    return MacOSXNativePath::RemoveTree(childPath, force);
}

bool MacOSXDirectory::RenameElement(const String& childName, const String& newName)
{
    std::string from;
    if (!ChildPath(childName, from) || !MacOSXNativePath::IsComponentName(newName))
        return false;
    struct stat source;
    struct stat existing;
    if (lstat(from.c_str(), &source) != 0)
        return false;
    // Another entry that answers to the new name (in any case) is never replaced;
    // the element itself may change the case of its name.
    const std::string occupied = MacOSXNativePath::ResolveChild(path, newName);
    // Device and inode tell whether the entry found is the element itself. Renaming "Readme" to
    // "README" finds "Readme" again, sees the same inode and goes on.
    if (lstat(occupied.c_str(), &existing) == 0 &&
        (existing.st_dev != source.st_dev || existing.st_ino != source.st_ino))
        return false;
    std::string to;
    const AString newBytes = newName.ToUTF8();
    // Built from the new name's own bytes, since the path in `occupied` may carry the old spelling
    // and a change of case would be lost.
    to = MacOSXNativePath::Append(path, std::string(newBytes.GetData(), newBytes.GetLength()));
    // An unchanged name is a success here; Rename would refuse it because the target exists.
    if (to == from)
        return true;
    return MacOSXNativePath::Rename(from, to);
}

bool MacOSXDirectory::ReplaceElementFile(const String& childName, const void* bytes, u64 count)
{
    FileSystemLock lock;
    std::string childPath;
    if (!ChildPath(childName, childPath))
        return false;
    return MacOSXNativePath::ReplaceContents(childPath, bytes, count);
}

bool MacOSXDirectory::GetElementAttributes(const String& childName, Attributes& out)
{
    std::string childPath;
    // ReadAttributes gives 0 both for a missing entry and for one without owner bits, so existence
    // is asked separately. `out` is untouched on failure.
    if (!ChildPath(childName, childPath) || !MacOSXNativePath::Exists(childPath))
        return false;
    out = MacOSXNativePath::ReadAttributes(childPath);
    return true;
}

bool MacOSXDirectory::SetElementAttributes(const String& childName, const Attributes& attributes)
{
    std::string childPath;
    return ChildPath(childName, childPath) && MacOSXNativePath::WriteAttributes(childPath, attributes);
}

bool MacOSXDirectory::GetElementTimes(const String& childName, Times& out)
{
    std::string childPath;
    return ChildPath(childName, childPath) && MacOSXNativePath::ReadTimes(childPath, out);
}

bool MacOSXDirectory::SetElementTimes(const String& childName, const Times& times)
{
    std::string childPath;
    return ChildPath(childName, childPath) && MacOSXNativePath::WriteTimes(childPath, times);
}

bool MacOSXDirectory::IsEmpty()
{
    std::vector<std::string> names;
    // A folder that cannot be read counts as not empty.
    return MacOSXNativePath::ReadNames(path, names) && names.empty();
}

// Each component is matched inside the path resolved so far, so every level may differ in case. An
// empty list asks about this directory itself.
bool MacOSXDirectory::ElementDirectoryExists(const BasicArray<String>& components)
{
    std::string current = path;
    for (const String& component : components)
    {
        if (!MacOSXNativePath::IsComponentName(component))
            return false;
        current = MacOSXNativePath::ResolveChild(current, component);
    }
    return MacOSXNativePath::IsDirectory(current);
}

bool MacOSXDirectory::ElementFileExists(const String& childName)
{
    std::string childPath;
    // Both checks follow links: a link to a file counts as a file, one that leads nowhere does not
    // exist.
    return ChildPath(childName, childPath) && MacOSXNativePath::Exists(childPath) &&
           !MacOSXNativePath::IsDirectory(childPath);
}

void MacOSXDirectory::ListElements(const String& pattern, BasicSet<Descriptor>& out)
{
    std::vector<std::string> names;
    if (!MacOSXNativePath::ReadNames(path, names))
        return;
    for (const std::string& bytes : names)
    {
        const String childName = MacOSXNativePath::DecodeName(bytes);
        // A name that is not valid UTF-8 cannot be named by the program.
        if (childName.IsEmpty() || !MatchWildcard(childName, pattern))
            continue;
        // Uses the raw bytes read from disk, which hit exactly this entry without a search by
        // name.
        const std::string childPath = MacOSXNativePath::Append(path, bytes);
        Descriptor entry;
        entry.name = childName;
        entry.attributes = MacOSXNativePath::ReadAttributes(childPath);
        // Times that cannot be read stay zero.
        (void)MacOSXNativePath::ReadTimes(childPath, entry.times);
        // A link that leads nowhere is still listed, with attributes 0 and size 0.
        if ((entry.attributes & AttributeDirectory) == 0)
            entry.size = MacOSXNativePath::GetFileSize(childPath);
        out.Insert(entry);
    }
}

} // namespace VARO
