/*
 * Keeps a place in the directory tree as a referenced directory plus one name, and moves that pair
 * along relative paths. Append does the walking: it folds the current name and the new components
 * into one list, opens what leads up to the last component, and stores the result only once that
 * has succeeded. The opening, removing and existence calls hand the name to the directory and fail
 * without one.
 */
#include "Storage/Path.h"

#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/RootDirectory.h"

namespace VARO {

Path& Path::operator=(const Path& other)
{
    name = other.name;
    directory = other.directory;
    return *this;
}

Path::~Path() = default;

void Path::SetToElement(const DirectoryElement* element)
{
    FileSystemLock lock;
    name = element->GetName(false);
    // Comes last: replacing directory may drop the reference that keeps element alive.
    directory = element->GetParent();
}

void Path::SetFromElement(const DirectoryElement* element)
{
    if (element == nullptr)
    {
        name.Clear();
        directory = nullptr;
        return;
    }
    SetToElement(element);
}

bool Path::Append(const String& relative)
{
    BasicArray<String> components;
    Directory::SplitPath(relative, components);
    return Append(components);
}

bool Path::Append(const BasicArray<String>& components)
{
    BasicArray<String> list(components);
    // The walk starts at directory, not at what the Path names, so the current name becomes the
    // first component. With name "a" and "b/c" appended, the list is a, b, c: a/b is opened from
    // directory and the name becomes "c".
    if (!name.IsEmpty())
        list.Insert(0, name);
    Directory::NormalizeComponents(list);

    // The components cancelled out, so the Path now names directory itself, expressed as that
    // directory's own name and parent.
    if (list.IsEmpty())
    {
        if (directory)
            SetToElement(directory.Get());
        else
            name.Clear();
        return true;
    }

    const String last = list.GetLast();
    // A ".." left at the end after normalizing climbs above directory. It gives no name to keep,
    // so the branch below opens the whole list and takes name and parent from the directory it
    // reaches.
    if (last != String(".."))
    {
        list.RemoveLast();
        if (list.IsEmpty())
        {
            if (!directory)
            {
                RefPointer<Directory> root = RootDirectory::Get();
                if (!root)
                    return false;
                directory = root;
            }
            name = last;
            return true;
        }
        RefPointer<Directory> start = directory ? directory : RootDirectory::Get();
        if (!start)
            return false;
        RefPointer<Directory> opened = start->OpenDirectory(list, false);
        if (!opened)
            return false;
        name = last;
        directory = opened;
        return true;
    }

    if (!directory)
        return false;
    RefPointer<Directory> above = directory->OpenDirectory(list, false);
    if (!above)
        return false;
    SetToElement(above.Get());
    return true;
}

bool Path::GoUp()
{
    if (directory)
    {
        // The temporary holds its own reference, so the directory outlives the replacement of the
        // member.
        SetToElement(RefPointer<Directory>(directory).Get());
        return true;
    }
    if (name.IsEmpty())
        return false;
    // A bare name has no parent to move to; dropping it leaves an empty Path, on which the next
    // call returns false.
    name.Clear();
    return true;
}

RefPointer<File> Path::OpenFile(const OpenMode& mode, bool create) const
{
    if (!directory)
        return nullptr;
    return directory->OpenFile(name, mode, create, nullptr);
}

RefPointer<Directory> Path::OpenDirectory(bool create) const
{
    if (!directory)
        return nullptr;
    return directory->OpenDirectory(name, create);
}

bool Path::Remove(bool force) const
{
    return directory && directory->Remove(name, force);
}

bool Path::FileExists() const
{
    return directory && directory->FileExists(name);
}

bool Path::Exists() const
{
    return directory && directory->Exists(name);
}

String Path::GetString(bool full) const
{
    if (!full)
        return name;
    String text;
    if (directory)
    {
        text = directory->GetName(true);
        // An empty directory name adds no slash, so the text does not begin with one.
        if (!text.IsEmpty())
            text.Append(UniChar(u'/'));
    }
    text.Append(name);
    return text;
}

} // namespace VARO
