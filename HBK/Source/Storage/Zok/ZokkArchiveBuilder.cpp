/*
 * Packs a source directory into an archive in two passes over the source. AddTree walks it once
 * and builds the tree with names, sizes and times, from which each chunk's size follows. Write
 * then emits the file header, the root and information chunks, the nested directory and file
 * chunks and last the serialized tree, reading file contents as it goes. Both passes must agree on
 * names and sizes, because a header is written before its contents and is not corrected
 * afterwards.
 */
#include "Storage/Zok/ZokkArchiveBuilder.h"

#include "Base/BasicSet.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/Zok/ChunkHeader.h"
#include "Storage/Zok/MonolithTreeDirectory.h"
#include "Storage/Zok/MonolithTreeFile.h"
#include "Storage/Zok/Stream.h"
#include "Storage/Zok/ZokkChunkTypes.h"
#include "Storage/Zok/ZokkFile.h"
#include "Storage/Zok/ZokkStorageVolume.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace VARO {

namespace {

constexpr u64 BufferSize = 0x100000;
constexpr Attributes StoredAttributesZokkArchiveBuilder =
    AttributeReadable | AttributeWritable | AttributeRemovable | AttributeCarried;

// Adds up the bytes that WriteDirectory will emit for this entry, headers included. An empty
// directory or file still takes one header. A directory holding two files of 10 and 5 bytes takes
// three headers plus 15 bytes.
u64 ChunkSize(const MonolithTreeEntry& entry)
{
    if (!entry.IsDirectory())
        return ChunkHeader::Size + entry.GetSize();
    u64 size = ChunkHeader::Size;
    for (const MonolithTreeEntry* child : static_cast<const MonolithTreeDirectory&>(entry).GetChildren())
        size += ChunkSize(*child);
    return size;
}

} // namespace

// Writes front to back through one buffer.
class ZokkArchiveBuilder::Writer
{
public:
    explicit Writer(File* targetFile) : target(targetFile) { buffer.reserve(BufferSize); }

    bool Append(const void* data, u64 size)
    {
        const u8* bytes = static_cast<const u8*>(data);
        while (size > 0)
        {
            // There is room on each pass, since a buffer that fills up is flushed, and thereby
            // emptied, before the loop goes on.
            const u64 room = BufferSize - buffer.size();
            const u64 part = std::min(size, room);
            buffer.insert(buffer.end(), bytes, bytes + part);
            bytes += part;
            size -= part;
            if (buffer.size() == BufferSize && !Flush())
                return false;
        }
        return true;
    }

    bool AppendHeader(const ChunkType& type, u32 flags, u64 totalSize)
    {
        ChunkHeader header;
        header.type = type;
        header.flags = flags;
        header.totalSize = totalSize;
        u8 bytes[ChunkHeader::Size];
        header.Serialize(bytes);
        return Append(bytes, sizeof(bytes));
    }

    bool Flush()
    {
        if (buffer.empty())
            return true;
        const bool ok = target->WriteAt(position, buffer.size(), buffer.data(), nullptr);
        // The position moves on and the buffer empties even when the write failed, so a failed
        // flush cannot be retried; callers give up on false.
        position += buffer.size();
        buffer.clear();
        return ok;
    }

    // Counts the bytes still in the buffer too, so it is the archive offset of the next byte
    // appended.
    u64 GetPosition() const { return position + buffer.size(); }

private:
    File* target;
    std::vector<u8> buffer;
    u64 position = 0;
};

ZokkArchiveBuilder::ZokkArchiveBuilder() : tree(nullptr) {}

ZokkArchiveBuilder::~ZokkArchiveBuilder() = default;

bool ZokkArchiveBuilder::AddTree(Directory* from)
{
    // One builder packs one source: a second call fails because the source is already set.
    if (from == nullptr || source)
        return false;
    source = from;
    return CollectDirectory(from, *tree.GetRoot());
}

void ZokkArchiveBuilder::SetFixedTimes(const Times& times)
{
    timesFixed = true;
    fixedTimes = times;
}

// Fills the tree in listing order and recurses into each directory as soon as it meets it. The
// depth check comes before the listing, so the recursion is bounded.
bool ZokkArchiveBuilder::CollectDirectory(Directory* from, MonolithTreeDirectory& into)
{
    if (into.GetDepth() > MonolithTree::MaxDepth)
        return false;
    BasicSet<Descriptor> entries;
    from->List(String("*"), entries);
    for (const Descriptor& found : entries)
    {
        if (!Directory::IsSafeComponentName(found.name))
            return false;
        const Attributes attributes =
            static_cast<Attributes>(found.attributes & StoredAttributesZokkArchiveBuilder);
        if ((found.attributes & AttributeDirectory) != 0)
        {
            auto* directory = new MonolithTreeDirectory(&tree, &into, found.name, attributes);
            // The parent takes ownership before the recursion, so a failure further down leaves no
            // entry without an owner.
            into.AppendChild(directory);
            RefPointer<Directory> child = from->OpenDirectory(found.name, false);
            if (!child || !CollectDirectory(child.Get(), *directory))
                return false;
        }
        else
        {
            // The file is opened just to learn its size from the same call that CopyFile compares
            // with later. A file that cannot be opened for reading fails here, before the target
            // is touched.
            RefPointer<File> file = from->OpenFile(found.name, ModeRead | ModeShareRead, false, nullptr);
            if (!file)
                return false;
            auto* entry = new MonolithTreeFile(&tree, &into, found.name, attributes);
            entry->SetSizeInMemory(file->GetSize());
            entry->SetTimes(timesFixed ? fixedTimes : found.times);
            into.AppendChild(entry);
        }
    }
    return true;
}

// The terms follow the order of the output: file header, root header, information chunk, directory
// chunks, and the header and record of the tree chunk. A chunk added to Write needs a term here,
// or the final check there fails.
u64 ZokkArchiveBuilder::GetArchiveSize() const
{
    return ZokkFile::FileHeaderSize + ChunkHeader::Size +
           (ChunkHeader::Size + ZokkStorageVolume::InformationSize) + ChunkSize(*tree.GetRoot()) +
           ChunkHeader::Size + tree.GetRoot()->GetRecordSize();
}

bool ZokkArchiveBuilder::Write(File* target)
{
    BasicArray<u8> record;
    // The target must be empty because the writer starts at offset 0 and the last check compares
    // the whole file size.
    if (!source || target == nullptr || target->GetSize() != 0 || !tree.Serialize(record))
        return false;
    const u64 archiveSize = GetArchiveSize();
    Writer writer(target);

    u8 fileHeader[ZokkFile::FileHeaderSize];
    // The total goes into the first bytes of the file, which is why it is computed before anything
    // is written.
    ZokkFile::SerializeHeader(archiveSize, 0, fileHeader);
    if (!writer.Append(fileHeader, sizeof(fileHeader)) ||
        !writer.AppendHeader(ZokkChunkTypes::Root, 0, archiveSize - ZokkFile::FileHeaderSize))
        return false;

    u8 information[ZokkStorageVolume::InformationSize];
    Stream stream(static_cast<void*>(information), sizeof(information), true);
    stream.WriteU16(ZokkStorageVolume::Version);
    stream.WriteU32(0);
    if (!writer.AppendHeader(ZokkChunkTypes::Information, ChunkHeader::DataFlag,
                             ChunkHeader::Size + sizeof(information)) ||
        !writer.Append(information, sizeof(information)))
        return false;

    if (!WriteDirectory(writer, source.Get(), *tree.GetRoot()))
        return false;
    if (!writer.AppendHeader(ZokkChunkTypes::Tree, ChunkHeader::DataFlag,
                             ChunkHeader::Size + record.GetSize()) ||
        !writer.Append(record.GetData(), record.GetSize()) || !writer.Flush())
        return false;
    // Compares the bytes emitted and the resulting file size with the announced size, so a
    // mismatch between GetArchiveSize and the chunks written is reported as a failure.
    return writer.GetPosition() == archiveSize && target->GetSize() == archiveSize;
}

bool ZokkArchiveBuilder::WriteDirectory(Writer& writer, Directory* from,
                                        const MonolithTreeDirectory& directory)
{
    if (!writer.AppendHeader(ZokkChunkTypes::Directory, 0, ChunkSize(directory)))
        return false;
    // Chunks come out in the order of the child list, which keeps the i-th entry paired with the
    // i-th chunk.
    for (const MonolithTreeEntry* child : directory.GetChildren())
    {
        if (child->IsDirectory())
        {
            // The source directory is opened again by name; if it has vanished since AddTree, the
            // build fails.
            RefPointer<Directory> next = from->OpenDirectory(child->GetName(), false);
            if (!next ||
                !WriteDirectory(writer, next.Get(), static_cast<const MonolithTreeDirectory&>(*child)))
                return false;
        }
        else if (!writer.AppendHeader(ZokkChunkTypes::File, ChunkHeader::DataFlag, ChunkSize(*child)) ||
                 !CopyFile(writer, from, child->GetName(), child->GetSize()))
        {
            return false;
        }
    }
    return true;
}

bool ZokkArchiveBuilder::CopyFile(Writer& writer, Directory* from, const String& name, u64 size)
{
    RefPointer<File> file = from->OpenFile(name, ModeRead | ModeShareRead, false, nullptr);
    // A file that changed since the tree was read would break the layout.
    if (!file || file->GetSize() != size)
        return false;
    // The block is no larger than the file, so small files need little memory. An empty file gets
    // an empty block, and the loop below does not run.
    std::vector<u8> block(static_cast<size_t>(std::min(size, BufferSize)));
    for (u64 position = 0; position < size;)
    {
        // A file of 0x280000 bytes is copied in parts of 0x100000, 0x100000 and 0x80000.
        const u64 part = std::min<u64>(size - position, block.size());
        if (!file->ReadAt(position, part, block.data(), nullptr) || !writer.Append(block.data(), part))
            return false;
        position += part;
    }
    return true;
}

} // namespace VARO
