/*
 * Opens or builds the chunk structure of an archive, then serves the directories and files that
 * live on it. Initialize has to succeed before the tree and the root directory can be used: it
 * finds or creates the root chunk, lets ReadStructure or CreateStructure set up `tree`, and joins
 * the tree's root with the directory chunk in a root directory. Later entry changes go through the
 * SetEntry methods, which check writability, change the entry in memory and save it. The map of
 * opened directory chunks is keyed by tree directory pointers, so it has to be purged before such
 * a directory is destroyed.
 */
#include "Storage/Zok/ZokkStorageVolume.h"

#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Base/RefusalTrace.h"
#include "Storage/Zok/ChunkHeader.h"
#include "Storage/Zok/MonolithTree.h"
#include "Storage/Zok/MonolithTreeDirectory.h"
#include "Storage/Zok/Stream.h"
#include "Storage/Zok/ZokkChunkTypes.h"
#include "Storage/Zok/ZokkFile.h"
#include "Storage/Zok/ZokkStorageDirectory.h"

namespace VARO {

namespace {

// Allocated on first use and never deleted, so the string stays valid even while other statics are
// destroyed at exit.
const String& ArchiveExtension()
{
    static const String* extension = new String(".zok");
    return *extension;
}

} // namespace

ZokkStorageVolume::ZokkStorageVolume(ZokkFile* archiveFile) : archive(archiveFile) {}

ZokkStorageVolume::~ZokkStorageVolume() = default;

bool ZokkStorageVolume::Initialize(bool create, const String& name, RefPointer<Directory> parent)
{
    // A volume that already has a tree is refused, so a second call cannot replace the structure
    // its directories work on.
    if (tree.Get() != nullptr || !archive)
        return false;
    ZokkChunk::ChildLookup lookup = ZokkChunk::ChildLookup::Absent;
    rootChunk = archive->OpenChild(0, ZokkChunkTypes::Root, lookup);
    // Nothing is created over a damaged chunk list: its bytes would stay in front.
    if (lookup == ZokkChunk::ChildLookup::Damaged)
        return Refuse("the archive's chunk list is damaged");
    if (!rootChunk && !create)
        return Refuse("the archive has no root chunk");
    // An existing root chunk wins over `create`: the archive is then read, not written anew.
    const bool structured = rootChunk ? ReadStructure() : CreateStructure();
    if (!structured)
        return false;
    const char* const noDirectory = "the root directory chunk is missing";
    // Both paths meet here, so a directory chunk just created is looked up and checked like one
    // found in an existing archive.
    RefPointer<ZokkChunk> directoryChunk = OpenStructureChunk(ZokkChunkTypes::Directory, noDirectory);
    if (!directoryChunk)
        return false;
    if (directoryChunk->IsData())
        return Refuse(noDirectory);

    String baseName(name);
    const u32 extensionLength = ArchiveExtension().GetLength();
    // The length is tested first because the subtraction is unsigned and would wrap for a short
    // name. "Maps.ZOK" has 8 characters, so the comparison starts at 4; the name becomes "Maps"
    // and the alias "Maps.zok". Plain "Maps" ends up with the same pair.
    if (baseName.GetLength() >= extensionLength &&
        baseName.EqualsNoCase(baseName.GetLength() - extensionLength, extensionLength, ArchiveExtension()))
        baseName.Erase(baseName.GetLength() - extensionLength);
    String alias(baseName);
    alias.Append(ArchiveExtension());
    rootDirectory =
        new ZokkStorageDirectory(baseName, parent.Get(), this, tree->GetRoot(), directoryChunk, &alias);
    return true;
}

bool ZokkStorageVolume::CreateStructure()
{
    rootChunk = archive->CreateChild(ZokkChunkTypes::Root, 0, nullptr);
    if (!rootChunk)
        return false;
    const u64 informationSize = InformationSize;
    RefPointer<ZokkChunk> information =
        rootChunk->CreateChild(ZokkChunkTypes::Information, ChunkHeader::DataFlag, &informationSize);
    if (!information)
        return false;
    // The u16 version and u32 flags fill 2 + 4 = 6 bytes, exactly InformationSize. ReadInformation
    // takes them in the same order, so the two have to change together.
    u8 bytes[InformationSize];
    Stream stream(static_cast<void*>(bytes), sizeof(bytes), true);
    stream.WriteU16(version);
    stream.WriteU32(flags);
    if (!information->WriteData(0, sizeof(bytes), bytes, nullptr))
        return false;
    if (!rootChunk->CreateChild(ZokkChunkTypes::Directory, 0, nullptr))
        return false;
    RefPointer<ZokkChunk> treeChunk =
        rootChunk->CreateChild(ZokkChunkTypes::Tree, ChunkHeader::DataFlag, nullptr);
    if (!treeChunk)
        return false;
    tree.Reset(new MonolithTree(treeChunk));
    tree->SetLittleEndian((flags & LittleEndianFlag) != 0);
    return tree->Write() || Refuse("the new archive's structure could not be written");
}

bool ZokkStorageVolume::ReadStructure()
{
    if (rootChunk->IsData())
        return Refuse("the root chunk holds data, not chunks");
    RefPointer<ZokkChunk> information =
        OpenStructureChunk(ZokkChunkTypes::Information, "the information chunk is missing");
    if (!information)
        return false;
    if (!ReadInformation(*information))
        return Refuse("the information chunk is damaged or of another version");
    const char* const noTree = "the directory tree chunk is missing";
    RefPointer<ZokkChunk> treeChunk = OpenStructureChunk(ZokkChunkTypes::Tree, noTree);
    if (!treeChunk)
        return false;
    if (!treeChunk->IsData())
        return Refuse(noTree);
    tree.Reset(new MonolithTree(treeChunk));
    // The byte order has to be set before Read decodes the records, which is why the information
    // chunk with its flags is read ahead of the tree.
    tree->SetLittleEndian((flags & LittleEndianFlag) != 0);
    // The tree traces its own reason.
    if (tree->Read())
        return true;
    // Dropped so that GetTree does not hand out a tree that failed to load, and so that the check
    // at the start of Initialize does not block another attempt.
    tree.Reset();
    return false;
}

RefPointer<ZokkChunk> ZokkStorageVolume::OpenStructureChunk(const ChunkType& type, const char* missing) const
{
    ZokkChunk::ChildLookup lookup = ZokkChunk::ChildLookup::Absent;
    RefPointer<ZokkChunk> chunk = rootChunk->OpenChild(0, type, lookup);
    // Damage is tested first, so that a broken list is not reported as a missing chunk.
    if (lookup == ZokkChunk::ChildLookup::Damaged)
        Refuse("the root chunk's chunk list is damaged");
    else if (!chunk)
        Refuse(missing);
    return chunk;
}

// The constant false lets callers trace and fail in one return statement. Without an archive the
// trace gets a null file.
bool ZokkStorageVolume::Refuse(const char* reason) const
{
    TraceRefusal("ZokkStorageVolume", archive ? archive->GetFile().Get() : nullptr, reason);
    return false;
}

// Reads straight into `version` and `flags`, so both can hold the file's values even when the
// version is then refused. The size has to be exactly 6 bytes; a longer chunk fails too.
bool ZokkStorageVolume::ReadInformation(ZokkChunk& information)
{
    u8 bytes[InformationSize];
    if (!information.IsData() || information.GetDataSize() != InformationSize ||
        !information.ReadData(0, sizeof(bytes), bytes, nullptr))
        return false;
    Stream stream(static_cast<const void*>(bytes), sizeof(bytes), true);
    return stream.ReadU16(version) && stream.ReadU32(flags) && version == Version;
}

bool ZokkStorageVolume::IsWritable() const
{
    return archive && archive->IsWritable();
}

Attributes ZokkStorageVolume::GetEntryAttributes(const MonolithTreeEntry& entry) const
{
    Attributes attributes = entry.GetAttributes();
    // The mask applies to the returned copy; the entry keeps its stored attributes.
    if (!IsWritable())
        attributes &= static_cast<Attributes>(~(AttributeWritable | AttributeRemovable));
    return attributes;
}

// A read-only archive refuses before anything changes, so memory never
// drifts from what the archive holds.
bool ZokkStorageVolume::SetEntryAttributes(MonolithTreeEntry& entry, const Attributes& attributes)
{
    // The directory bit has to equal the entry's own, so an attribute change cannot turn a file
    // into a directory or back.
    if (!IsWritable() || (attributes & AttributeDirectory) != (entry.GetAttributes() & AttributeDirectory))
        return false;
    entry.SetAttributes(attributes);
    return entry.Save();
}

bool ZokkStorageVolume::SetEntryTimes(MonolithTreeEntry& entry, const Times& times)
{
    if (!IsWritable())
        return false;
    entry.SetTimes(times);
    return entry.Save();
}

// Follows the same conditions as the two single setters, but saves the entry once for both
// changes.
bool ZokkStorageVolume::SetEntryInfo(MonolithTreeEntry& entry, const Attributes& attributes,
                                     const Times& times)
{
    if (!IsWritable() || (attributes & AttributeDirectory) != (entry.GetAttributes() & AttributeDirectory))
        return false;
    entry.SetAttributes(attributes);
    entry.SetTimes(times);
    return entry.Save();
}

// Null means that no chunk is kept for this directory, not that the archive lacks one.
RefPointer<ZokkChunk> ZokkStorageVolume::FindDirectoryChunk(const MonolithTreeDirectory* directory) const
{
    const RefPointer<ZokkChunk>* kept = directoryChunks.Lookup(directory);
    return kept != nullptr ? *kept : nullptr;
}

void ZokkStorageVolume::KeepDirectoryChunk(const MonolithTreeDirectory* directory,
                                           const RefPointer<ZokkChunk>& chunk)
{
    // The first chunk kept for a directory stays; a later one is ignored until
    // ForgetDirectoryChunks has removed the first.
    if (!directoryChunks.Contains(directory))
        directoryChunks.Insert(directory, chunk);
}

void ZokkStorageVolume::ForgetDirectoryChunks(const MonolithTreeDirectory* directory)
{
    // Climbs from a kept directory towards the root. When A is forgotten, A/C/D is found through
    // D, C, A. The climb reads parent links, so the directories involved still have to exist.
    auto isAtOrBelow = [directory](const MonolithTreeDirectory* candidate) {
        for (const MonolithTreeDirectory* level = candidate; level != nullptr; level = level->GetParent())
        {
            if (level == directory)
                return true;
        }
        return false;
    };
    for (auto kept = directoryChunks.begin(); kept != directoryChunks.end();)
    {
        // Erase returns the following element, so the iterator is advanced by hand just when
        // nothing was removed.
        if (isAtOrBelow(kept->first))
            kept = directoryChunks.Erase(kept);
        else
            ++kept;
    }
}

} // namespace VARO
