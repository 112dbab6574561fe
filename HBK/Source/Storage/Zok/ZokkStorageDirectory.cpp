/*
 * Serves a directory of the archive from two parallel structures: the tree entry answers questions
 * about names, attributes and times, and the directory chunk holds the content. An element is
 * looked up in the tree first, and its index there then selects the chunk to open. Both must
 * therefore keep their children in the same order, which is why creating and removing go through
 * the entry with the chunk passed along. Changes to attributes and times go through the shared
 * volume.
 */
#include "Storage/Zok/ZokkStorageDirectory.h"

#include "Storage/File.h"
#include "Storage/Zok/MonolithTreeDirectory.h"
#include "Storage/Zok/MonolithTreeFile.h"
#include "Storage/Zok/ZokkChunk.h"
#include "Storage/Zok/ZokkChunkTypes.h"
#include "Storage/Zok/ZokkStorageFile.h"
#include "Storage/Zok/ZokkStorageVolume.h"

namespace VARO {

ZokkStorageDirectory::ZokkStorageDirectory(const String& elementName, Directory* parentDirectory,
                                           ZokkStorageVolume* owningVolume, MonolithTreeDirectory* treeEntry,
                                           RefPointer<ZokkChunk> directoryChunk, const String* alias)
    : Directory(elementName, parentDirectory), volume(owningVolume), entry(treeEntry),
      chunk(std::move(directoryChunk))
{
    if (alias != nullptr)
        AddAlias(*alias);
}

ZokkStorageDirectory::~ZokkStorageDirectory() = default;

bool ZokkStorageDirectory::SetAttributes(const Attributes& attributes)
{
    return volume->SetEntryAttributes(*entry, attributes);
}

Attributes ZokkStorageDirectory::GetAttributes()
{
    return volume->GetEntryAttributes(*entry);
}

bool ZokkStorageDirectory::SetTimes(const Times& times)
{
    return volume->SetEntryTimes(*entry, times);
}

Times ZokkStorageDirectory::GetTimes()
{
    // Read straight from the tree entry, whereas attributes are asked of the volume.
    return entry->GetTimes();
}

bool ZokkStorageDirectory::SetInfo(const Attributes& attributes, const Times& times)
{
    return volume->SetEntryInfo(*entry, attributes, times);
}

Directory* ZokkStorageDirectory::OpenElementDirectory(const String& childName)
{
    u32 index = 0;
    MonolithTreeEntry* child = entry->Find(childName, &index);
    if (child == nullptr || !child->IsDirectory())
        return nullptr;
    auto* childEntry = static_cast<MonolithTreeDirectory*>(child);
    // The volume may still keep the chunk from an earlier opening of this directory; only when it
    // does not is the chunk opened by index and handed over to be kept.
    RefPointer<ZokkChunk> childChunk = volume->FindDirectoryChunk(childEntry);
    if (!childChunk)
    {
        childChunk = OpenEntryChunk(index, ZokkChunkTypes::Directory);
        if (!childChunk)
            return nullptr;
        volume->KeepDirectoryChunk(childEntry, childChunk);
    }
    return new ZokkStorageDirectory(childName, this, volume.Get(), childEntry, childChunk, nullptr);
}

bool ZokkStorageDirectory::CreateElementDirectory(const String& childName)
{
    return volume->IsWritable() && IsSafeComponentName(childName) &&
           entry->CreateDirectory(childName, *chunk);
}

File* ZokkStorageDirectory::OpenElementFile(const String& childName, const OpenMode& mode, bool create,
                                            const u64* size)
{
    u32 index = 0;
    MonolithTreeEntry* child = entry->Find(childName, &index);
    // An existing file is opened even with `create` set, and a directory of that name gives null
    // instead of being replaced.
    if (child != nullptr)
        return child->IsDirectory() ? nullptr
                                    : OpenFileEntry(static_cast<MonolithTreeFile*>(child), index, mode, size);
    if (!create || !volume->IsWritable() || !IsSafeComponentName(childName))
        return nullptr;
    MonolithTreeFile* created = entry->CreateFile(childName, *chunk, size);
    if (created == nullptr)
        return nullptr;
    // Relies on CreateFile adding the entry at the end: with four children after the creation, the
    // new one has index 3.
    return OpenFileEntry(created, entry->GetChildren().GetSize() - 1, mode, size);
}

File* ZokkStorageDirectory::OpenFileEntry(MonolithTreeFile* file, u32 index, const OpenMode& mode,
                                          const u64* size)
{
    // The handle is registered only by the ZokkStorageFile constructor in the last step, so a
    // refusal before that leaves no handle to take back.
    if (!file->AllowsOpening(mode))
        return nullptr;
    if ((mode & ModeWrite) != 0 &&
        ((file->GetAttributes() & AttributeWritable) == 0 || !volume->IsWritable()))
        return nullptr;
    RefPointer<ZokkChunk> dataChunk = OpenEntryChunk(index, ZokkChunkTypes::File);
    // The tree and the chunk must agree before the tree's size is trusted.
    if (!dataChunk || dataChunk->GetDataSize() != file->GetSize())
        return nullptr;
    // A given size sets the file's length on opening and so needs write mode: a 10-byte file
    // opened with size 4 keeps its first 4 bytes. Null leaves the length alone, and a size equal
    // to the present one changes nothing.
    if (size != nullptr &&
        ((mode & ModeWrite) == 0 || !ZokkStorageFile::ResizeEntry(*file, *dataChunk, *size)))
        return nullptr;
    return new ZokkStorageFile(this, mode, volume.Get(), file, dataChunk);
}

RefPointer<ZokkChunk> ZokkStorageDirectory::OpenEntryChunk(u32 index, const ChunkType& type) const
{
    // Counts children of any type because the index is a position among all entries. After a file
    // and a directory, a second file has index 2; counting File chunks alone would make it 1.
    RefPointer<ZokkChunk> childChunk = chunk->OpenChild(index, ZokkChunkTypes::Any);
    // The tree names the kind of entry; the chunk at its position must match.
    if (!childChunk || childChunk->GetType() != type ||
        childChunk->IsData() != (type == ZokkChunkTypes::File))
        return nullptr;
    return childChunk;
}

bool ZokkStorageDirectory::RemoveElement(const String& childName, bool force)
{
    if (!volume->IsWritable())
        return false;
    const MonolithTreeEntry* child = entry->Find(childName);
    // Must come before the removal: a chunk can be removed only while it is not open, and a
    // reference kept by the volume would hold it open. Files have no chunk kept there.
    if (child != nullptr && child->IsDirectory())
        volume->ForgetDirectoryChunks(static_cast<const MonolithTreeDirectory*>(child));
    return entry->RemoveChild(childName, *chunk, force);
}

bool ZokkStorageDirectory::GetElementAttributes(const String& childName, Attributes& out)
{
    // Answered from the tree alone, so the element need not be opened and no chunk is read; an
    // unknown name leaves `out` untouched.
    const MonolithTreeEntry* child = entry->Find(childName);
    if (child == nullptr)
        return false;
    out = volume->GetEntryAttributes(*child);
    return true;
}

bool ZokkStorageDirectory::SetElementAttributes(const String& childName, const Attributes& attributes)
{
    MonolithTreeEntry* child = entry->Find(childName);
    return child != nullptr && volume->SetEntryAttributes(*child, attributes);
}

bool ZokkStorageDirectory::GetElementTimes(const String& childName, Times& out)
{
    const MonolithTreeEntry* child = entry->Find(childName);
    if (child == nullptr)
        return false;
    out = child->GetTimes();
    return true;
}

bool ZokkStorageDirectory::SetElementTimes(const String& childName, const Times& times)
{
    MonolithTreeEntry* child = entry->Find(childName);
    return child != nullptr && volume->SetEntryTimes(*child, times);
}

bool ZokkStorageDirectory::IsEmpty()
{
    return entry->IsEmpty();
}

bool ZokkStorageDirectory::ElementDirectoryExists(const BasicArray<String>& components)
{
    // Goes down one tree level per component without opening chunks or creating directory objects.
    // For "a", "b" it finds "a" here and then "b" inside it, stopping at the first name that is
    // missing or a file. An empty list means this directory itself and gives true.
    const MonolithTreeDirectory* level = entry;
    for (const String& component : components)
    {
        const MonolithTreeEntry* child = level->Find(component);
        if (child == nullptr || !child->IsDirectory())
            return false;
        level = static_cast<const MonolithTreeDirectory*>(child);
    }
    return true;
}

bool ZokkStorageDirectory::ElementFileExists(const String& childName)
{
    const MonolithTreeEntry* child = entry->Find(childName);
    return child != nullptr && !child->IsDirectory();
}

void ZokkStorageDirectory::ListElements(const String& pattern, BasicSet<Descriptor>& out)
{
    entry->List(out, pattern, volume->IsWritable());
}

void ZokkStorageDirectory::IterateFirst()
{
    // The iteration state belongs to the tree entry, not to this object, so directory objects over
    // the same entry share one position.
    entry->IterateFirst();
}

// Opens by the iteration's own index, without a search by name, under the same rules as
// OpenElementFile. At a directory or without a current entry it gives null and does not advance;
// the caller steps on with IterateNext.
RefPointer<File> ZokkStorageDirectory::IterateOpenFile(const OpenMode& mode, const u64* size)
{
    MonolithTreeEntry* current = entry->IterateCurrent();
    if (current == nullptr || current->IsDirectory())
        return nullptr;
    return RefPointer<File>(
        OpenFileEntry(static_cast<MonolithTreeFile*>(current), entry->IterateIndex(), mode, size));
}

void ZokkStorageDirectory::IterateNext()
{
    entry->IterateNext();
}

bool ZokkStorageDirectory::IterateIsAtEnd()
{
    return entry->IterateIsAtEnd();
}

bool ZokkStorageDirectory::IterateIsActive()
{
    return entry->IterateIsActive();
}

void ZokkStorageDirectory::IterateClear()
{
    entry->IterateClear();
}

} // namespace VARO
