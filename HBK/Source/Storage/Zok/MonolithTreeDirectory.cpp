/*
 * Holds the entries of one directory, in record order, with an index from name to position.
 * Reading and writing recurse through the children, each record being followed by its child count
 * and the children themselves. A change goes to the directory's chunk first, then to the list and
 * index, and last through Save. The position in the list also picks the child chunk to remove, so
 * both must keep the same order.
 */
#include "Storage/Zok/MonolithTreeDirectory.h"

#include "Storage/MatchWildcard.h"
#include "Storage/Zok/ChunkHeader.h"
#include "Storage/Zok/MonolithTree.h"
#include "Storage/Zok/MonolithTreeFile.h"
#include "Storage/Zok/Stream.h"
#include "Storage/Zok/ZokkChunk.h"
#include "Storage/Zok/ZokkChunkTypes.h"

namespace VARO {

namespace {

constexpr u64 ChildCountSize = 4;
constexpr Attributes NewEntryAttributes = AttributeReadable | AttributeWritable | AttributeRemovable;

} // namespace

// The directory bit is added here because ReadChild and CreateDirectory pass attributes without
// it.
MonolithTreeDirectory::MonolithTreeDirectory(MonolithTree* owningTree, MonolithTreeDirectory* parentDirectory,
                                             const String& elementName, Attributes entryAttributes)
    : MonolithTreeEntry(owningTree, parentDirectory, elementName,
                        static_cast<Attributes>(entryAttributes | AttributeDirectory))
{
}

MonolithTreeDirectory::~MonolithTreeDirectory()
{
    for (MonolithTreeEntry* child : children)
        delete child;
}

bool MonolithTreeDirectory::Read(Stream& stream)
{
    // Checked before anything is read, so a damaged tree cannot drive the recursion without limit.
    // The root has depth 0; depth 128 is still read and 129 is refused.
    if (GetDepth() > MonolithTree::MaxDepth)
        return Refuse("the folders nest too deeply");
    if (!ReadEntryPart(stream))
        return false;
    u32 count = 0;
    if (!stream.ReadU32(count))
        return Refuse(CutShort);
    for (u32 i = 0; i < count; ++i)
    {
        if (!ReadChild(stream))
            return false;
    }
    // Children are appended before their names are read, so the index can be built only now.
    RebuildIndex();
    return true;
}

bool MonolithTreeDirectory::ReadChild(Stream& stream)
{
    u16 tag = 0;
    if (!stream.ReadU16(tag))
        return Refuse(CutShort);
    MonolithTreeEntry* child = nullptr;
    if (tag == FileTag)
        child = new MonolithTreeFile(tree, this, String(), NewEntryAttributes);
    else if (tag == DirectoryTag)
        child = new MonolithTreeDirectory(tree, this, String(), NewEntryAttributes);
    else
        return Refuse("a record has an unknown tag");
    // Appended before it is read, so that this directory owns the child and frees it even if its
    // record is refused halfway.
    children.Append(child);
    return child->Read(stream);
}

void MonolithTreeDirectory::Write(Stream& stream) const
{
    WriteEntryPart(stream);
    stream.WriteU32(children.GetSize());
    for (const MonolithTreeEntry* child : children)
        child->Write(stream);
}

// Must count exactly what Write puts out, because Serialize sizes its buffer from this and fails
// if bytes remain.
u64 MonolithTreeDirectory::GetRecordSize() const
{
    u64 recordSize = GetEntryPartSize() + ChildCountSize;
    for (const MonolithTreeEntry* child : children)
        recordSize += child->GetRecordSize();
    return recordSize;
}

MonolithTreeEntry* MonolithTreeDirectory::Find(const String& entryName, u32* foundIndex) const
{
    const u32* at = positions.Lookup(entryName);
    if (at == nullptr)
        return nullptr;
    if (foundIndex != nullptr)
        *foundIndex = *at;
    return children[*at];
}

void MonolithTreeDirectory::AppendChild(MonolithTreeEntry* child)
{
    children.Append(child);
    IndexChild(children.GetSize() - 1);
}

// When a name occurs twice, the first entry keeps it. The later one stays in the list, is still
// written and listed, and becomes findable once the first is removed and the index rebuilt.
void MonolithTreeDirectory::IndexChild(u32 at)
{
    const String& childName = children[at]->GetName();
    if (!positions.Contains(childName))
        positions.Insert(childName, at);
}

void MonolithTreeDirectory::RebuildIndex()
{
    positions.Clear();
    for (u32 at = 0; at < children.GetSize(); ++at)
        IndexChild(at);
}

u32 MonolithTreeDirectory::GetDepth() const
{
    u32 depth = 0;
    for (const MonolithTreeDirectory* above = parent; above != nullptr; above = above->GetParent())
        ++depth;
    return depth;
}

bool MonolithTreeDirectory::CreateDirectory(const String& entryName, ZokkChunk& dirChunk)
{
    // The new directory would lie one level deeper, so a parent at depth 128 is turned down; its
    // child at 129 would make Read refuse the whole tree.
    if (Find(entryName) != nullptr || GetDepth() >= MonolithTree::MaxDepth)
        return false;
    if (!dirChunk.CreateChild(ZokkChunkTypes::Directory, 0, nullptr))
        return false;
    AppendChild(new MonolithTreeDirectory(tree, this, entryName, NewEntryAttributes));
    return Save();
}

MonolithTreeFile* MonolithTreeDirectory::CreateFile(const String& entryName, ZokkChunk& dirChunk,
                                                    const u64* fileSize)
{
    if (Find(entryName) != nullptr)
        return nullptr;
    if (!dirChunk.CreateChild(ZokkChunkTypes::File, ChunkHeader::DataFlag, fileSize))
        return nullptr;
    auto* file = new MonolithTreeFile(tree, this, entryName, NewEntryAttributes);
    // Set before Save so that the size is already in the entry when the tree is saved. A null
    // `fileSize` means an empty file.
    file->SetSizeInMemory(fileSize != nullptr ? *fileSize : 0);
    AppendChild(file);
    return Save() ? file : nullptr;
}

bool MonolithTreeDirectory::RemoveChild(const String& entryName, ZokkChunk& dirChunk, bool force)
{
    u32 at = 0;
    MonolithTreeEntry* child = Find(entryName, &at);
    if (child == nullptr)
        return false;
    if (!force && (child->GetAttributes() & AttributeWritable) == 0)
        return false;
    // `force` overrides a missing writable attribute, but not open handles: the file object is
    // deleted below while they would still refer to it.
    if (!child->IsDirectory() && static_cast<MonolithTreeFile*>(child)->GetOpenHandles() != 0)
        return false;
    // The chunk goes first, so a failure here leaves the list and index as they were.
    if (!dirChunk.RemoveChild(at, ZokkChunkTypes::Any))
        return false;
    // An iteration standing on the removed entry moves on to the next one.
    if (active && at < index)
        --index;
    children.Erase(at);
    delete child;
    // Entries behind the erased one have moved down by one, so their stored positions are out of
    // date.
    RebuildIndex();
    return Save();
}

void MonolithTreeDirectory::List(BasicSet<Descriptor>& out, const String& pattern, bool writable) const
{
    for (const MonolithTreeEntry* child : children)
    {
        if (!MatchWildcard(child->GetName(), pattern))
            continue;
        Descriptor descriptor;
        descriptor.name = child->GetName();
        descriptor.attributes = child->GetAttributes();
        // On a read-only listing the entries lose their writable and removable bits in the copy
        // handed out; the tree keeps its own.
        if (!writable)
            descriptor.attributes &= static_cast<Attributes>(~(AttributeWritable | AttributeRemovable));
        descriptor.times = child->GetTimes();
        descriptor.size = child->GetSize();
        out.Insert(descriptor);
    }
}

// Visits files only: for a directory, a file, a directory and a file, it starts at index 1 and
// IterateNext goes to 3. Marking the iteration active lets RemoveChild shift `index` when an
// earlier entry goes.
void MonolithTreeDirectory::IterateFirst()
{
    active = true;
    index = 0;
    SkipDirectoryEntries();
}

void MonolithTreeDirectory::IterateNext()
{
    if (IterateIsAtEnd())
        return;
    ++index;
    SkipDirectoryEntries();
}

void MonolithTreeDirectory::SkipDirectoryEntries()
{
    while (!IterateIsAtEnd() && children[index]->IsDirectory())
        ++index;
}

} // namespace VARO
