/*
 * Resolves slash-separated paths from a directory and hands the single names to the virtual
 * element operations that a volume overrides. A path is split, normalized and walked through the
 * caches of open children first; what they lack is opened from the volume or asked of the object
 * factory as an archive. Operations on a child find its parent with OpenParentOf and then act on
 * the last component. The caches hold plain pointers, entered by the constructor and AddAlias and
 * taken out by FinalRelease. FileSystemLock guards them and is taken again in nested calls, so it
 * must be re-entrant.
 */
#include "Storage/Directory.h"

#include "Base/ObjectFactory.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"

#include <typeinfo>

namespace VARO {

namespace {

// Allocated on first use and never deleted, so the reference stays good even while static objects
// are being destroyed.
const String& DotName()
{
    static const String* dot = new String(".");
    return *dot;
}

const String& DotDotName()
{
    static const String* dotDot = new String("..");
    return *dotDot;
}

void SetOut(RefPointer<Directory>* out, const RefPointer<Directory>& value)
{
    if (out != nullptr)
        *out = value;
}

} // namespace

Directory::Directory(const String& elementName, Directory* parentDirectory)
    : DirectoryElement(elementName, parentDirectory)
{
    // An iterator must belong to the set before it is compared with end(); a directory that never
    // began iterating then counts as finished.
    position = listing.end();
    if (parentDirectory != nullptr)
    {
        // The map stores an uncounted pointer, so being cached does not keep a directory open. The
        // lock keeps lookups in other threads off the map during the insert.
        FileSystemLock lock;
        parentDirectory->children.Insert(elementName, this);
    }
}

Directory::~Directory() = default;

void Directory::FinalRelease()
{
    if (parent)
    {
        // Only entries that lead here: a directory that could not take its
        // name in the cache must not drop the one that did.
        auto eraseIfMine = [this](const String& key) {
            Directory** entry = parent->children.Lookup(key);
            if (entry != nullptr && *entry == this)
                parent->children.Erase(key);
        };
        for (const String& alias : aliases)
            eraseIfMine(alias);
        eraseIfMine(name);
    }
    DirectoryElement::FinalRelease();
}

void Directory::Release()
{
    // A local lock outlives the object, so the mutex stays held until FinalRelease has cleared the
    // cache entries. Otherwise another thread could find this directory after its last release and
    // take a reference to a dying object.
    FileSystemLock lock;
    DirectoryElement::Release();
}

Attributes Directory::GetAttributes()
{
    return AttributeDirectory | AttributeReadable;
}

Directory* Directory::OpenElementDirectory(const String&)
{
    return nullptr;
}

bool Directory::CreateElementDirectory(const String&)
{
    return false;
}

File* Directory::OpenElementFile(const String&, const OpenMode&, bool, const u64*)
{
    return nullptr;
}

bool Directory::RemoveElement(const String&, bool)
{
    return false;
}

// Renaming is a move within the same directory with overwrite and force off, so a volume without
// its own rename or move copies the data and then deletes the old element.
bool Directory::RenameElement(const String& childName, const String& newName)
{
    return MoveElement(childName, this, newName, false, false);
}

bool Directory::MoveElement(const String& childName, Directory* destination, const String& newName,
                            bool overwrite, bool force)
{
    // The source goes only after the whole copy has succeeded. If the removal then fails, the
    // result is false although the copy exists under the new name.
    if (!CopyElement(childName, destination, newName, overwrite, force))
        return false;
    return RemoveElement(childName, true);
}

bool Directory::GetElementAttributes(const String&, Attributes&)
{
    return false;
}

bool Directory::SetElementAttributes(const String&, const Attributes&)
{
    return false;
}

bool Directory::GetElementTimes(const String&, Times&)
{
    return false;
}

bool Directory::SetElementTimes(const String&, const Times&)
{
    return false;
}

bool Directory::IsEmpty()
{
    return true;
}

bool Directory::ElementDirectoryExists(const BasicArray<String>&)
{
    return false;
}

bool Directory::ElementFileExists(const String&)
{
    return false;
}

void Directory::ListElements(const String&, BasicSet<Descriptor>&) {}

bool Directory::AddAlias(const String& alias)
{
    FileSystemLock lock;
    if (!parent || parent->children.Contains(alias))
        return false;
    // FinalRelease finds the entry again through this list; an alias missing from it would leave a
    // dangling pointer in the parent's cache.
    aliases.Append(alias);
    parent->children.Insert(alias, this);
    return true;
}

bool Directory::HasCachedChild(const String& childName)
{
    FileSystemLock lock;
    return children.Contains(childName);
}

bool Directory::IsSafeComponentName(const String& name)
{
    if (name.IsEmpty() || name == DotName() || name == DotDotName())
        return false;
    for (u32 i = 0; i < name.GetLength(); ++i)
    {
        const UniChar c = name.GetAt(i);
        // SplitPath cuts only at '/', so a name such as a\b would otherwise pass as one component.
        if (c == u'/' || c == u'\\' || c == u'\0')
            return false;
    }
    return true;
}

void Directory::SplitPath(const String& path, BasicArray<String>& out)
{
    path.Split(UniChar(u'/'), out);
}

// Path resolution --------------------------------------------------------

void Directory::NormalizeComponents(BasicArray<String>& components)
{
    // Compacts in place: kept counts the finished components at the front and never exceeds i. For
    // a, b, .., .., .., c it goes 1, 2, 1, 0; the third .. has no name to cancel and is kept,
    // which leaves .., c. So .. survives only at the front, and once a name misses the cache no ..
    // can follow.
    u32 kept = 0;
    for (u32 i = 0; i < components.GetSize(); ++i)
    {
        const String& component = components[i];
        if (component == DotName())
            continue;
        if (component == DotDotName() && kept > 0 && components[kept - 1] != DotDotName())
        {
            --kept;
            continue;
        }
        if (kept != i)
            components[kept] = component;
        ++kept;
    }
    while (components.GetSize() > kept)
        components.RemoveLast();
}

// Walks as far as open directories reach and removes the walked names from components, so the
// caller goes on with the rest. Null comes back only for a .. above the root; a name not in the
// cache ends the walk with the deepest open directory.
RefPointer<Directory> Directory::FindCachedChild(BasicArray<String>& components)
{
    RefPointer<Directory> current(this);
    while (!components.IsEmpty())
    {
        Directory* next = nullptr;
        if (components[0] == DotDotName())
        {
            next = current->parent.Get();
            if (next == nullptr)
                return nullptr;
        }
        else
        {
            Directory** found = current->children.Lookup(components[0]);
            if (found == nullptr)
                return current;
            next = *found;
        }
        components.Erase(0);
        current = next;
    }
    return current;
}

bool Directory::OpenSubDirectory(BasicArray<String>& components, RefPointer<Directory>* out)
{
    FileSystemLock lock;
    NormalizeComponents(components);
    RefPointer<Directory> current = FindCachedChild(components);
    if (!current)
    {
        SetOut(out, nullptr);
        return false;
    }
    BasicArray<String> rest;
    while (!components.IsEmpty())
    {
        if (current->ElementDirectoryExists(components))
        {
            for (const String& component : components)
            {
                // Opening a component that is already in the cache would make a second object for
                // the same directory.
                Directory** cached = current->children.Lookup(component);
                RefPointer<Directory> next(cached != nullptr ? *cached
                                                             : current->OpenElementDirectory(component));
                if (!next)
                {
                    SetOut(out, nullptr);
                    return false;
                }
                current = next;
            }
            components = rest;
            rest.Clear();
            if (components.IsEmpty())
                break;
        }

        OpenArgs args;
        args.parent = current.Get();
        args.components = components;
        args.create = false;
        RefPointer<Directory> archive;
        if (RefPointer<ObjectFactory> factory = ObjectFactory::Get())
            archive = factory->Make<Directory>(&args);
        if (archive)
        {
            current = archive;
            components = rest;
            rest.Clear();
            continue;
        }

        rest.Insert(0, components.GetLast());
        components.RemoveLast();
        if (components.IsEmpty())
        {
            SetOut(out, current);
            components = rest;
            return false;
        }
    }
    SetOut(out, current);
    return true;
}

RefPointer<Directory> Directory::OpenDirectory(const String& path, bool create)
{
    BasicArray<String> components;
    SplitPath(path, components);
    return OpenDirectory(components, create);
}

RefPointer<Directory> Directory::OpenDirectory(const BasicArray<String>& components, bool create)
{
    FileSystemLock lock;
    // OpenSubDirectory consumes its list, so it gets a copy, and after a miss the copy holds
    // exactly the names still to be made.
    BasicArray<String> remaining(components);
    RefPointer<Directory> current;
    if (OpenSubDirectory(remaining, &current))
        return current;
    // A null current is a failure that creating directories cannot mend, such as .. above the
    // root.
    if (!create || !current)
        return nullptr;
    for (const String& component : remaining)
    {
        if (!current->CreateElementDirectory(component))
            return nullptr;
        current = current->OpenElementDirectory(component);
        if (!current)
            return nullptr;
    }
    return current;
}

bool Directory::DirectoryExists(const String& path, RefPointer<Directory>* out)
{
    FileSystemLock lock;
    BasicArray<String> components;
    SplitPath(path, components);
    return OpenSubDirectory(components, out);
}

bool Directory::ResolveParent(BasicArray<String>& components, String& childName,
                              RefPointer<Directory>& parentDirectory, bool create)
{
    FileSystemLock lock;
    NormalizeComponents(components);
    // Paths such as . or a/.. normalize to nothing and name no child.
    if (components.IsEmpty())
        return false;
    childName = components.GetLast();
    // After normalization a last .. means that every component is one, so there is no child name.
    if (childName == DotDotName())
        return false;
    components.RemoveLast();
    // A single name leaves an empty list here, for which OpenDirectory returns this directory.
    parentDirectory = OpenDirectory(components, create);
    return static_cast<bool>(parentDirectory);
}

RefPointer<Directory> Directory::OpenParentOf(const BasicArray<String>& components, String& childName,
                                              bool create)
{
    BasicArray<String> remaining(components);
    RefPointer<Directory> parentDirectory;
    if (!ResolveParent(remaining, childName, parentDirectory, create))
        return nullptr;
    return parentDirectory;
}

RefPointer<File> Directory::OpenFile(const String& path, const OpenMode& mode, bool create, const u64* size)
{
    BasicArray<String> components;
    SplitPath(path, components);
    return OpenFile(components, mode, create, size);
}

RefPointer<File> Directory::OpenFile(const BasicArray<String>& components, const OpenMode& mode, bool create,
                                     const u64* size)
{
    // A size is a request to write, so it is refused without ModeWrite, before create could make
    // any parent directories.
    if (size != nullptr && (mode & ModeWrite) == 0)
        return nullptr;
    FileSystemLock lock;
    String childName;
    const RefPointer<Directory> parentDirectory = OpenParentOf(components, childName, create);
    if (!parentDirectory)
        return nullptr;
    return RefPointer<File>(parentDirectory->OpenElementFile(childName, mode, create, size));
}

bool Directory::FileExists(const String& path)
{
    BasicArray<String> components;
    SplitPath(path, components);
    return FileExists(components);
}

bool Directory::FileExists(const BasicArray<String>& components)
{
    FileSystemLock lock;
    String childName;
    const RefPointer<Directory> parentDirectory = OpenParentOf(components, childName, false);
    if (!parentDirectory)
        return false;
    return parentDirectory->ElementFileExists(childName);
}

bool Directory::Exists(const String& path)
{
    BasicArray<String> components;
    SplitPath(path, components);
    return Exists(components);
}

bool Directory::Exists(const BasicArray<String>& components)
{
    FileSystemLock lock;
    String childName;
    const RefPointer<Directory> parentDirectory = OpenParentOf(components, childName, false);
    if (!parentDirectory)
        return false;
    if (parentDirectory->children.Contains(childName))
        return true;
    if (parentDirectory->ElementFileExists(childName))
        return true;
    BasicArray<String> single{childName};
    // OpenSubDirectory also recognizes archives; with no out pointer, what it opens is released
    // again on return.
    return parentDirectory->OpenSubDirectory(single, nullptr);
}

bool Directory::GetAttributes(const String& path, Attributes& out)
{
    BasicArray<String> components;
    SplitPath(path, components);
    return GetAttributes(components, out);
}

bool Directory::GetAttributes(const BasicArray<String>& components, Attributes& out)
{
    FileSystemLock lock;
    String childName;
    const RefPointer<Directory> parentDirectory = OpenParentOf(components, childName, false);
    if (!parentDirectory)
        return false;
    return parentDirectory->GetElementAttributes(childName, out);
}

bool Directory::SetAttributes(const String& path, const Attributes& attributes)
{
    BasicArray<String> components;
    SplitPath(path, components);
    return SetAttributes(components, attributes);
}

bool Directory::SetAttributes(const BasicArray<String>& components, const Attributes& attributes)
{
    FileSystemLock lock;
    String childName;
    const RefPointer<Directory> parentDirectory = OpenParentOf(components, childName, false);
    if (!parentDirectory)
        return false;
    return parentDirectory->SetElementAttributes(childName, attributes);
}

bool Directory::Remove(const String& path, bool force)
{
    BasicArray<String> components;
    SplitPath(path, components);
    return Remove(components, force);
}

bool Directory::Remove(const BasicArray<String>& components, bool force)
{
    FileSystemLock lock;
    String childName;
    const RefPointer<Directory> parentDirectory = OpenParentOf(components, childName, false);
    if (!parentDirectory)
        return false;
    // An open directory is never removed.
    if (parentDirectory->children.Contains(childName))
        return false;
    return parentDirectory->RemoveElement(childName, force);
}

} // namespace VARO
