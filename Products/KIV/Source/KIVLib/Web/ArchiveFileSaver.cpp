/*
 * Merges an opened zip into a folder in two stages. Start walks the whole archive and lists its
 * files, checking paths and declared sizes, and Update then applies one listed entry per call. A
 * refusal in the first stage empties the list and makes the first Update report failure. Success
 * and failure both go through End, which lets go of the folders and the archive before the result
 * is reported. Files already merged stay in place when a later entry fails.
 */
#include "KIVLib/Web/ArchiveFileSaver.h"

#include "Base/ObjectFactory.h"
#include "Base/TraceHook.h"
#include "Storage/Attributes.h"
#include "Storage/Descriptor.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/IsPathInsideDirectory.h"
#include "Storage/Path.h"
#include "Storage/Zip/ZipStorageDirectory.h"
#include "Storage/Zip/ZipStorageVolume.h"

#include <memory>
#include <new>

namespace VARO {

namespace {

String JoinedPath(const BasicArray<String>& components)
{
    String path;
    path.Join(u'/', components);
    return path;
}

template <class... Parts>
void TraceMerge(const Parts&... parts)
{
    // The left fold appends the parts in order: the first is added to the line, then the second to
    // that result.
    String line("User brick database: ");
    (line += ... += parts);
    Trace(line);
}

} // namespace

ArchiveFileSaver::ArchiveFileSaver(Directory* targetDirectory, const Path& archivePath) : target(targetDirectory)
{
    const RefPointer<File> file = archivePath.OpenFile(ModeRead | ModeShareRead, false);
    // Source stays null here, which Start turns into a refusal.
    if (!file)
        return;
    const RefPointer<ZipStorageVolume> volume(new ZipStorageVolume(file.Get(), archivePath));
    // The zip reader traces why it refuses a body.
    source = volume->Load(String("archive"), nullptr, false);
    archive = volume;
}

ArchiveFileSaver::~ArchiveFileSaver() = default;

bool ArchiveFileSaver::IsSafePath(const BasicArray<String>& components)
{
    // An empty path names no file, and SaveFile relies on there being a last component.
    if (components.IsEmpty())
        return false;
    for (const String& component : components)
    {
        if (!Directory::IsSafeComponentName(component))
            return false;
    }
    return true;
}

void ArchiveFileSaver::Refuse(const char* reason)
{
    // Only the first reason is traced.
    if (!refusal.IsRefused())
        TraceMerge("refused the download: ", reason);
    refusal.Refuse(reason);
}

void ArchiveFileSaver::AppendEntry(UpdateType type, const BasicArray<String>& components)
{
    if (!IsSafePath(components))
        return Refuse("a path leads outside the folder");
    // With the default limit, entry 20000 is still taken and the next one refuses the whole
    // archive.
    if (entries.GetSize() >= limits.entries)
        return Refuse("too many files");
    entries.Append(Entry{type, components});
}

// Walks the archive depth first; components is the path of this directory from the archive's root.
// Only files become entries, so an empty folder leaves nothing to merge.
void ArchiveFileSaver::CollectEntries(Directory* directory, const BasicArray<String>& components)
{
    BasicSet<Descriptor> listing;
    directory->List(String("*"), listing);
    for (const Descriptor& element : listing)
    {
        // A refusal deep in one branch also stops the walk in the folders above it.
        if (refusal.IsRefused())
            return;
        BasicArray<String> path = components;
        path.Append(element.name);
        if ((element.attributes & AttributeDirectory) == 0)
        {
            // The sum runs over all folders and uses the listed sizes; a total exactly at the
            // limit passes.
            collectedBytes += element.size;
            if (collectedBytes > limits.bytes)
                return Refuse("the files are too large");
            AppendEntry(Copy, path);
            continue;
        }
        if (const RefPointer<Directory> child = directory->OpenDirectory(BasicArray<String>{element.name}, false))
            CollectEntries(child.Get(), path);
    }
}

void ArchiveFileSaver::Start()
{
    if (!source)
        Refuse("no archive to merge");
    else
        CollectEntries(source.Get(), BasicArray<String>());
    // Drops what was collected before the refusal, so the progress below is reported as 0 of 0.
    if (refusal.IsRefused())
        entries.Clear();
    FileSaver::Start();
    ReportProgress(0, entries.GetSize());
}

bool ArchiveFileSaver::SaveFile(Directory* from, const BasicArray<String>& sourcePath, Directory* to,
                                const BasicArray<String>& targetPath, u64 maxBytes)
{
    if (!from || !to || !IsSafePath(targetPath))
        return false;
    const RefPointer<File> input = from->OpenFile(sourcePath, ModeRead | ModeShareRead, false, nullptr);
    if (!input)
        return false;
    const u64 size = input->GetSize();
    // The real size is tested again here, per file and whatever the listing said.
    if (size > maxBytes || size > 0xFFFFFFFFull)
        return false;
    // An empty file still gets one byte, so a null pointer can only mean that the allocation
    // failed. A read that returns fewer bytes than the size fails as well, before the target is
    // touched.
    std::unique_ptr<u8[]> bytes(new (std::nothrow) u8[size ? size : 1]);
    u64 done = 0;
    if (!bytes || (size > 0 && (!input->ReadAt(0, size, bytes.get(), &done) || done != size)))
        return false;
    // For a/b/c.txt the folder path becomes a/b and the name c.txt; a single component goes
    // straight into the target folder.
    BasicArray<String> folderPath = targetPath;
    const String name = folderPath.GetLast();
    folderPath.RemoveLast();
    const RefPointer<Directory> folder = folderPath.IsEmpty() ? RefPointer<Directory>(to)
                                                              : to->OpenDirectory(folderPath, true);
    if (!folder)
        return false;
    // The names passed their check above; this one tests the place that results from the folder
    // really opened.
    Path place;
    place.SetFromElement(folder.Get());
    if (!place.Append(name) || !IsPathInsideDirectory(place, to))
        return false;
    return folder->ReplaceElementFile(name, bytes.get(), size);
}

bool ArchiveFileSaver::Apply(const Entry& entry)
{
    const BasicArray<String>& components = entry.second;
    const bool exists = target->FileExists(components);
    const String path = JoinedPath(components);
    if (entry.first == Remove)
    {
        // A file that is already absent counts as removed, so the merge goes on.
        if (!exists)
        {
            TraceMerge("Could not delete '", path, "', because it does not exist.");
            return true;
        }
        Path place;
        place.SetFromElement(target.Get());
        return place.Append(components) && IsPathInsideDirectory(place, target.Get()) &&
               target->Remove(components, true);
    }
    // A mismatch between the entry's type and the folder is only traced; the file is saved either
    // way.
    if (entry.first == Add && exists)
        TraceMerge("newly added file: ", path, " already exists");
    if (entry.first == Overwrite && !exists)
        TraceMerge("file to be overwritten: ", path, " does not exist");
    return SaveFile(source.Get(), components, target.Get(), components, limits.bytes);
}

void ArchiveFileSaver::End()
{
    Leave();
    source = nullptr;
    target = nullptr;
    archive = nullptr;
    entries.Clear();
    nextIndex = 0;
}

void ArchiveFileSaver::Update()
{
    // Must come before the index test: a refused merge has an empty list and would otherwise
    // report success.
    if (refusal.IsRefused())
    {
        End();
        return ReportFailed();
    }
    // Three entries take three ticks and the fourth reports the end; an empty archive finishes on
    // the first.
    if (nextIndex >= entries.GetSize())
    {
        End();
        return ReportFinished(0);
    }
    if (!target || !Apply(entries[nextIndex]))
    {
        End();
        return ReportFailed();
    }
    ++nextIndex;
    ReportProgress(nextIndex, entries.GetSize());
}

} // namespace VARO
