// Copying, moving, listing and iterating: the operations of Directory that
// work on whole elements and trees, independently of the volume.
#include "Storage/Directory.h"

#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Storage/MatchWildcard.h"

#include <algorithm>
#include <memory>
#include <new>

namespace VARO {

namespace {

constexpr u64 CopyBufferSize = 1048576;
constexpr OpenMode CopySourceMode = ModeRead | ModeShareRead;
// ModeWrite is required: OpenCopyTarget passes a size, and OpenFile refuses a size without it.
constexpr OpenMode CopyTargetMode = ModeRead | ModeWrite | ModeShareRead;

const String& AllPattern()
{
    static const String* all = new String("*");
    return *all;
}

// Whether `directory` is `ancestor` or lies below it.
bool IsSameOrInside(Directory* directory, Directory* ancestor)
{
    FileSystemLock lock;
    // Comparing addresses is enough, because an open directory is shared through its parent's
    // cache.
    for (RefPointer<Directory> walk(directory); walk; walk = walk->GetParent())
    {
        if (walk.Get() == ancestor)
            return true;
    }
    return false;
}

} // namespace

void Directory::List(const String& patternPath, BasicSet<Descriptor>& out)
{
    FileSystemLock lock;
    BasicArray<String> components;
    SplitPath(patternPath, components);
    String pattern;
    RefPointer<Directory> directory;
    if (!ResolveParent(components, pattern, directory, false))
        return;
    // Open directories are reported once for each cache key, so an alias becomes an entry of its
    // own, and their size stays 0. The volume's own entries join the same set afterwards.
    for (const auto& [key, child] : directory->children)
    {
        if (!MatchWildcard(key, pattern))
            continue;
        Descriptor entry;
        entry.name = key;
        entry.attributes = child->GetAttributes();
        entry.times = child->GetTimes();
        out.Insert(entry);
    }
    directory->ListElements(pattern, out);
}

bool Directory::CopyElement(const String& childName, Directory* destination, const String& newName,
                            bool overwrite, bool force)
{
    // Names may come from archives or model files: neither may reach outside
    // the destination.
    if (destination == nullptr || !IsSafeComponentName(childName) || !IsSafeComponentName(newName))
        return false;
    // The file is tried first, so an archive is copied as one file; DirectoryExists could open it
    // as a directory, and its contents would be copied instead.
    RefPointer<File> sourceFile = OpenFile(childName, CopySourceMode, false, nullptr);
    if (sourceFile)
        return CopyFileElement(sourceFile.Get(), destination, newName, overwrite, force);

    RefPointer<Directory> sourceDirectory;
    if (!DirectoryExists(childName, &sourceDirectory) || !sourceDirectory)
        return false;
    return CopyDirectoryElement(sourceDirectory.Get(), destination, newName, overwrite, force);
}

bool Directory::CopyDirectoryElement(Directory* source, Directory* destination, const String& newName,
                                     bool overwrite, bool force)
{
    // A tree copied into itself would grow without end.
    if (IsSameOrInside(destination, source))
        return false;
    RefPointer<Directory> target = destination->OpenDirectory(newName, true);
    // Catches a newName that leads back to the source, as when a directory is copied into its own
    // parent under its own name; the test above covers only destinations inside the source.
    if (!target || target.Get() == source)
        return false;

    // The list is complete before the first copy, so the loop does not depend on what copying
    // changes. An existing target directory is filled further, and the first failure ends the copy
    // with the earlier entries in place.
    BasicSet<Descriptor> entries;
    source->List(AllPattern(), entries);
    for (const Descriptor& entry : entries)
    {
        if (!source->CopyElement(entry.name, target.Get(), entry.name, overwrite, force))
            return false;
    }
    // Filling the target may change its times, and attributes without write access could block the
    // filling, so both are set at the end.
    FileSystemLock lock;
    return target->SetInfo(source->GetAttributes(), source->GetTimes());
}

RefPointer<File> Directory::OpenCopyTarget(Directory* destination, const String& newName, u64 size,
                                           bool force)
{
    RefPointer<File> target = destination->OpenFile(newName, CopyTargetMode, true, &size);
    if (target || !force)
        return target;

    // A retry makes sense only if the file exists and lacks AttributeWritable; otherwise the open
    // failed for another reason. Attributes 0x02 become 0x06 for the second try and are set back
    // to 0x02 if that fails too.
    Attributes attributes = 0;
    if (!destination->FileExists(newName) || !destination->GetAttributes(newName, attributes) ||
        (attributes & AttributeWritable) != 0)
        return nullptr;
    if (!destination->SetAttributes(newName, attributes | AttributeWritable))
        return nullptr;
    target = destination->OpenFile(newName, CopyTargetMode, true, &size);
    if (!target)
        destination->SetAttributes(newName, attributes);
    return target;
}

bool Directory::CopyFileElement(File* source, Directory* destination, const String& newName, bool overwrite,
                                bool force)
{
    if (!overwrite && destination->FileExists(newName))
        return false;
    const u64 size = source->GetSize();
    RefPointer<File> target = OpenCopyTarget(destination, newName, size, force);
    if (!target)
        return false;

    if (size > 0)
    {
        const u64 bufferSize = std::min(size, CopyBufferSize);
        std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[bufferSize]);
        if (!buffer)
            return false;
        // For 2500000 bytes the steps are 1048576, 1048576 and 402848; min keeps the last one
        // inside the file.
        for (u64 at = 0; at < size;)
        {
            const u64 step = std::min(bufferSize, size - at);
            if (!source->ReadAt(at, step, buffer.get(), nullptr) ||
                !target->WriteAt(at, step, buffer.get(), nullptr))
                return false;
            at += step;
        }
    }
    FileSystemLock lock;
    return target->SetInfo(source->GetAttributes(), source->GetTimes());
}

bool Directory::Copy(const String& sourcePath, Directory* destination, const String& destinationPath,
                     bool overwrite, bool force)
{
    BasicArray<String> sourceComponents;
    BasicArray<String> destinationComponents;
    SplitPath(sourcePath, sourceComponents);
    SplitPath(destinationPath, destinationComponents);
    return Copy(sourceComponents, destination, destinationComponents, overwrite, force);
}

bool Directory::Copy(const BasicArray<String>& sourceComponents, Directory* destination,
                     const BasicArray<String>& destinationComponents, bool overwrite, bool force)
{
    FileSystemLock lock;
    if (destination == nullptr)
        return false;

    String sourceName;
    RefPointer<Directory> sourceParent;
    // An empty source path means this directory itself, which is copied by name from its parent; a
    // root has no parent, so the copy fails.
    if (sourceComponents.IsEmpty())
    {
        sourceName = name;
        sourceParent = parent;
        if (!sourceParent)
            return false;
    }
    else
    {
        BasicArray<String> levels(sourceComponents);
        sourceName = levels.GetLast();
        levels.RemoveLast();
        if (!OpenSubDirectory(levels, &sourceParent) || !sourceParent)
            return false;
    }

    String destinationName;
    RefPointer<Directory> destinationDirectory;
    if (destinationComponents.IsEmpty())
    {
        destinationName = sourceName;
        destinationDirectory = destination;
    }
    else
    {
        BasicArray<String> levels(destinationComponents);
        destinationName = levels.GetLast();
        levels.RemoveLast();
        destinationDirectory = destination->OpenDirectory(levels, true);
        if (!destinationDirectory)
            return false;
    }

    // Copying something onto itself would open one file as both source and target, so it counts as
    // done.
    if (sourceParent == destinationDirectory && sourceName == destinationName)
        return true;

    // Refuse a destination that is the source under another case or lies inside it.
    String walkName = destinationName;
    // Climbs from the destination until it meets the source's parent; walkName is then that
    // parent's child on the way down. Copying a to A/b/c opens A/b, climbs over b and A, and A
    // equals a without case, so the copy is refused. Ending at null means the destination lies
    // outside the source's parent.
    Directory* walk = destinationDirectory.Get();
    while (walk != nullptr && walk != sourceParent.Get())
    {
        walkName = walk->name;
        walk = walk->parent.Get();
    }
    if (walk != nullptr && walkName.EqualsNoCase(sourceName))
        return false;

    // Only the exact name * means the whole contents; a pattern such as a* is taken as a plain
    // name.
    if (sourceName != AllPattern())
        return sourceParent->CopyElement(sourceName, destinationDirectory.Get(), destinationName, overwrite,
                                         force);

    if (destinationName != AllPattern())
    {
        destinationDirectory = destinationDirectory->OpenDirectory(destinationName, true);
        if (!destinationDirectory)
            return false;
    }
    BasicSet<Descriptor> entries;
    sourceParent->ListElements(AllPattern(), entries);
    for (const Descriptor& entry : entries)
    {
        if (!IsSafeComponentName(entry.name))
            return false;
        if (!sourceParent->CopyElement(entry.name, destinationDirectory.Get(), entry.name, overwrite, force))
            return false;
    }
    return true;
}

// Iteration ----------------------------------------------------------------

void Directory::BeginIteration()
{
    // The mutex is taken before the listing is read and stays held after the return, so each
    // BeginIteration needs its EndIteration.
    iterationLock.emplace();
    IterateFirst();
}

RefPointer<File> Directory::OpenCurrentFile(const OpenMode& mode, const u64* size)
{
    return IterateOpenFile(mode, size);
}

void Directory::NextFile()
{
    IterateNext();
}

bool Directory::IsAtEnd()
{
    return IterateIsAtEnd();
}

void Directory::EndIteration()
{
    IterateClear();
    iterationLock.reset();
}

void Directory::IterateFirst()
{
    listing.Clear();
    // The listing is a snapshot: files that appear later are not visited. It has to be cleared
    // first, because List only adds.
    List(AllPattern(), listing);
    iterating = true;
    position = listing.begin();
    SkipDirectoryEntries();
}

RefPointer<File> Directory::IterateOpenFile(const OpenMode& mode, const u64* size)
{
    // Null can mean the end or a file that would not open; IsAtEnd tells them apart.
    if (position == listing.end())
        return nullptr;
    return RefPointer<File>(OpenElementFile(position->name, mode, false, size));
}

void Directory::IterateNext()
{
    if (position == listing.end())
        return;
    ++position;
    SkipDirectoryEntries();
}

bool Directory::IterateIsAtEnd()
{
    return position == listing.end();
}

bool Directory::IterateIsActive()
{
    return iterating;
}

void Directory::IterateClear()
{
    iterating = false;
    listing.Clear();
    // Clearing invalidates the old iterator, so it moves to the new end and IterateIsAtEnd gives
    // true.
    position = listing.end();
}

void Directory::SkipDirectoryEntries()
{
    // With a directory a, a file b and a directory c, iteration starts at b, and the next step
    // reaches the end.
    while (position != listing.end() && (position->attributes & AttributeDirectory) != 0)
        ++position;
}

} // namespace VARO
