/*
 * Keeps a zip archive's records in memory and edits the archive in place. Load finds the end
 * record, walks the central directory into a flat member list and a name tree, and returns the
 * top-level directory. Edits shift the archive's bytes and then bring the in-memory offsets and
 * the stored records into line, so the order of moves, offset updates and record writes matters. A
 * member's data is reached through its dataOffset, which PrepareMember has to set before loading,
 * verifying, resizing or flushing. Public edits take the file-system lock themselves, while the
 * low-level helpers assert that it is held.
 */
#include "Storage/Zip/ZipStorageVolume.h"

#include "Base/Assertions.h"
#include "Base/LittleEndian.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/FileSystemLock.h"
#include "Base/RefusalTrace.h"
#include "Storage/Zip/ZipCentralRecord.h"
#include "Storage/Zip/ZipCompression.h"
#include "Storage/Zip/ZipCrc32.h"
#include "Storage/Zip/ZipEndRecord.h"
#include "Storage/Zip/ZipLocalHeader.h"
#include "Storage/Zip/ZipMemberName.h"
#include "Storage/Zip/ZipStorageDirectory.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace VARO {

namespace {

// Bounds the memory VerifyStoredMember needs whatever the member's size: 150000 bytes are checked
// as 65536, 65536 and 18928.
constexpr u64 VerifyChunkSize = 65536;
// The central directory is read in windows of this size (or one record, when larger).
constexpr u64 CentralWindowSize = 262144;

// The string is allocated once and not deleted, so it stays usable while other static objects are
// being destroyed.
const String& ZipExtension()
{
    static const String* extension = new String(".zip");
    return *extension;
}

String WithoutZipExtension(const String& name)
{
    // The comparison ignores case: "Model.ZIP" gives "Model", while "model.qbz" comes back
    // unchanged.
    const u32 length = ZipExtension().GetLength();
    if (name.GetLength() >= length && name.EqualsNoCase(name.GetLength() - length, length, ZipExtension()))
        return name.SubString(0, name.GetLength() - length);
    return name;
}

// For helpers that touch the archive without locking: their caller must hold the lock across the
// whole operation, since another thread's edit could otherwise move the bytes between two steps.
#define VARO_ASSERT_FILE_SYSTEM_LOCKED()                                                                     \
    VARO_ASSERT(FileSystemLock::IsHeldByThisThread(), "the zip volume is used without the file-system lock")

// Bytes of the archive from a start position, read a window at a time, so
// that the central directory costs one read per window, not two per record.
class ArchiveWindow
{
public:
    // Starts with no bytes held, so the first Get reads. The archive is held by reference and must
    // outlive the window.
    ArchiveWindow(File& archiveFile, u64 sizeOfArchive) : archive(archiveFile), archiveSize(sizeOfArchive) {}

    // The `count` bytes at `position`, or null when they lie past the archive
    // or cannot be read.
    const u8* Get(u64 position, u64 count)
    {
        if (position + count > archiveSize)
            return nullptr;
        // A request that is not wholly inside the held bytes replaces them, starting at its own
        // position. The returned pointer is therefore valid just until the next Get, which may
        // reallocate the buffer.
        if (position < start || position + count > start + bytes.size())
        {
            // Reads ahead a full window but stops at the archive's end: with 10000 bytes left, a
            // request for 46 bytes reads 10000.
            const u64 size = std::min(std::max(count, CentralWindowSize), archiveSize - position);
            bytes.resize(size);
            start = position;
            if (!archive.ReadAt(position, size, bytes.data(), nullptr))
            {
                // The buffer may be partly filled after a failed read; emptying it keeps a later
                // Get from taking those bytes as a hit.
                bytes.clear();
                return nullptr;
            }
        }
        return bytes.data() + (position - start);
    }

private:
    File& archive;
    u64 archiveSize;
    // Archive position of the first byte held in the buffer.
    u64 start = 0;
    std::vector<u8> bytes;
};

} // namespace

ZipStorageVolume::ZipStorageVolume(File* archiveFile, const Path& pathOfArchive)
    : archive(archiveFile), archivePath(pathOfArchive)
{
    // Writing counts as possible when the archive is already open for it or its attributes allow
    // it. This is provisional: PrepareForWriting clears it when the archive cannot be reopened for
    // writing.
    writable = archiveFile != nullptr && ((archiveFile->GetMode() & ModeWrite) != 0 ||
                                          (archiveFile->GetAttributes() & AttributeWritable) != 0);
}

ZipStorageVolume::~ZipStorageVolume() = default;

// The write-back comes before the base call because it still needs the archive and the member
// list.
void ZipStorageVolume::FinalRelease()
{
    // The last chance to write: nobody is left to hear of a failure.
    (void)WriteBackUnwritten();
    Object::FinalRelease();
}

// Archive access -----------------------------------------------------------

bool ZipStorageVolume::Refuse(const char* reason)
{
    // Traces the reason along with the archive, then records it; callers return the result as
    // their own failure.
    TraceRefusal("ZipStorageVolume", archive.Get(), reason);
    return refusal.Refuse(reason);
}

bool ZipStorageVolume::ReadArchive(u64 position, u64 size, void* buffer)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    // The archive can be null here, after PrepareForWriting has failed to reopen it.
    return archive && archive->ReadAt(position, size, buffer, nullptr);
}

bool ZipStorageVolume::WriteArchive(u64 position, u64 size, const void* data)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    // Fails unless the archive is open for writing, so an edit calls PrepareForWriting before its
    // first write.
    return archive && (archive->GetMode() & ModeWrite) != 0 &&
           archive->WriteAt(position, size, data, nullptr);
}

u64 ZipStorageVolume::GetArchiveSize()
{
    return archive ? archive->GetSize() : 0;
}

bool ZipStorageVolume::PrepareForWriting()
{
    // Switches a read-only archive to writing on the first edit. Callers such as Load and AddEntry
    // already hold the lock, so this relies on one thread being able to take it again.
    FileSystemLock lock;
    if (archive && (archive->GetMode() & ModeWrite) != 0)
        return true;
    if (!writable)
        return false;
    // Our own read handle would refuse a writer on volumes that share-check.
    archive = nullptr;
    archive = archivePath.OpenFile(ModeRead | ModeWrite, false);
    if (archive)
        return true;
    // Remembered so that later edits fail at once instead of closing and reopening the archive
    // again. The read handle is then restored so that members can still be read; if that fails
    // too, the archive stays null.
    writable = false;
    archive = archivePath.OpenFile(ModeRead | ModeShareRead, false);
    return false;
}

// Loading ------------------------------------------------------------------

ZipStorageDirectory* ZipStorageVolume::Load(const String& name, Directory* parent, bool writeEmptyRecord)
{
    FileSystemLock lock;
    // A volume loads once: the root is set before parsing begins, so a second call returns null
    // even when the first one failed.
    if (root || !archive)
        return nullptr;
    root = Make<ZipTreeNode>(String(), nullptr, nullptr);

    const u64 archiveSize = GetArchiveSize();
    if (archiveSize == 0)
    {
        // An empty file counts as an archive without members. Unless the caller wants the end
        // record written now, AddEntry writes it before the first member.
        hasEndRecord = false;
        if (writeEmptyRecord && !WriteEmptyEndRecord())
            return nullptr;
    }
    else
    {
        u32 recordOffset = 0;
        ZipEndRecord endRecord;
        if (!ZipEndRecord::Find(*archive, archiveSize, recordOffset))
            return RefuseNull("no end record");
        if (!endRecord.Read(*archive, archiveSize, recordOffset))
            return RefuseNull("the end record is damaged or spans disks");
        entryCount = endRecord.entryCount;
        centralSize = endRecord.centralSize;
        centralOffset = endRecord.centralOffset;
        endRecordOffset = endRecord.offset;
        // Assumes that the central directory reaches up to the end record; ReadCentralDirectory
        // lowers this when it meets bytes that are no central record.
        centralEnd = endRecordOffset;
        if (!ReadCentralDirectory(archiveSize))
            return nullptr;
        // Checked once the whole list is known, because central records need not be in the order
        // of their data.
        if (!HaveSeparateExtents())
            return RefuseNull("two members share bytes");
    }

    // The archive answers to two names: "model.zip" gives the name "model" with the alias
    // "model.zip", and "model.qbz" keeps its name and gets the alias "model.qbz.zip".
    const String rootName = WithoutZipExtension(name);
    String alias = rootName;
    alias.Append(ZipExtension());
    // Returned as a raw pointer for the caller to take into a reference. The directory holds a
    // reference to this volume, which keeps the volume alive after the factory lets go of its own.
    ZipStorageDirectory* directory = new ZipStorageDirectory(rootName, parent, this, root.Get());
    directory->AddAlias(alias);
    return directory;
}

bool ZipStorageVolume::ReadCentralDirectory(u64 archiveSize)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    ArchiveWindow window(*archive, archiveSize);
    u64 position = centralOffset;
    // Walks record by record up to the end record, stepping by each record's full extent and not
    // just its fixed part.
    while (position < endRecordOffset)
    {
        const u8* fixed = window.Get(position, ZipCentralRecord::FixedSize);
        if (fixed == nullptr)
            return Refuse("a central record runs past the archive");
        ZipCentralRecord record;
        if (!record.Decode(*reinterpret_cast<const u8(*)[ZipCentralRecord::FixedSize]>(fixed)))
        {
            // Whatever lies between here and the end record is not ours.
            centralEnd = static_cast<u32>(position);
            // Not a failure: the members read so far stand. AddEntry inserts new records at
            // centralEnd, ahead of the foreign bytes, which move up along with the end record.
            return true;
        }
        if (position + record.GetExtent() > endRecordOffset)
            return Refuse("a central record runs into the end record");
        if (record.nameLength == 0)
            return Refuse("a member without a name");
        // Members lie before the central directory; checked before anything
        // is allocated for them.
        const u64 dataExtent =
            u64(ZipLocalHeader::FixedSize) + record.compressedSize +
            ((record.flags & ZipFileHeader::FlagDataDescriptor) != 0 ? ZipFileHeader::DataDescriptorSize : 0);
        // Summed in 64 bits, since the 32-bit fields could wrap. With localOffset 100, 50
        // compressed bytes and a 12-byte descriptor, the member needs at least 100 + 30 + 50 + 12
        // = 192 bytes before the central directory. The local name and extra field are not counted
        // yet; PrepareMember checks the exact end.
        if (u64(record.localOffset) + dataExtent > centralOffset)
            return Refuse("a member's data runs past the central directory");

        // This call may replace the window and invalidate the pointer to the fixed part, which is
        // why the record was decoded into its own object first.
        const u8* nameBytes = window.Get(position + ZipCentralRecord::FixedSize, record.nameLength);
        if (nameBytes == nullptr)
            return Refuse("a member name could not be read");
        if (std::find(nameBytes, nameBytes + record.nameLength, u8(0)) != nameBytes + record.nameLength)
            return Refuse("a member name holds NUL");
        const String name = ZipMemberName::Decode(nameBytes, record.nameLength);
        BasicArray<String> components;
        bool isDirectory = false;
        // Split also tells whether the name stands for a directory, which decides the attributes
        // and the kind of node made below.
        if (!ZipMemberName::Split(name, components, isDirectory))
            return Refuse("a member name leads outside the archive or is malformed");

        RefPointer<ZipFileHeader> member = Make<ZipFileHeader>();
        record.CopyTo(*member);
        member->centralOffset = static_cast<u32>(position);
        member->attributes = ZipCentralRecord::MapAttributes(record.versionMadeBy, record.externalAttributes,
                                                             writable, isDirectory);
        // Members without a descriptor need no local header during loading; theirs is first read
        // by PrepareMember.
        if (member->HasDataDescriptor() && !MeasureDataDescriptor(member.Get()))
            return Refuse("a member's data descriptor lies past its data");
        if (!AddLoadedMember(member.Get(), isDirectory, components))
            return false;
        position += record.GetExtent();
    }
    return true;
}

bool ZipStorageVolume::AddLoadedMember(ZipFileHeader* member, bool isDirectory,
                                       const BasicArray<String>& components)
{
    // The flat list is what edits walk to adjust offsets; the tree serves lookups by name. Both
    // refer to the same record.
    members.Append(RefPointer<ZipFileHeader>(member));
    ZipTreeNode* node = root.Get();
    // Folders on the way get nodes without a record: "a/b/c.txt" makes "a" and "b" that way.
    // RemoveEntry relies on this to recognise folders that occupy no bytes.
    for (u32 i = 0; i + 1 < components.GetSize(); ++i)
        node = node->GetOrCreateChild(components[i], nullptr);
    if (isDirectory)
    {
        ZipTreeNode* directory = node->GetOrCreateChild(components.GetLast(), nullptr);
        // The node may already exist because a member inside the folder came first, so the record
        // is attached afterwards.
        directory->SetHeader(member);
    }
    else
    {
        node->GetOrCreateChild(components.GetLast(), member);
    }
    return true;
}

bool ZipStorageVolume::MeasureDataDescriptor(ZipFileHeader* member)
{
    u8 fixed[ZipLocalHeader::FixedSize];
    ZipLocalHeader header;
    if (!ReadArchive(member->localOffset, sizeof(fixed), fixed) || !header.Decode(fixed))
        return false;
    // The start has to come from the local header, whose name and extra field lengths can differ
    // from those in the central record.
    const u64 descriptor = u64(member->localOffset) + header.GetDataStart() + member->compressedSize;
    u8 signature[4];
    if (descriptor + ZipFileHeader::DataDescriptorSize > centralOffset ||
        !ReadArchive(descriptor, 4, signature))
        return false;
    // The descriptor's leading signature is optional in the zip format, so the extent is 12 bytes
    // without it and 16 with it. The longer form is accepted just when it still fits before the
    // central directory.
    if (LittleEndian::Read32(signature) == ZipFileHeader::DataDescriptorSignature &&
        descriptor + ZipFileHeader::DataDescriptorSize + 4 <= centralOffset)
        member->descriptorSize = ZipFileHeader::DataDescriptorSize + 4;
    return true;
}

bool ZipStorageVolume::HaveSeparateExtents() const
{
    // No two members may share or overlap their bytes: every edit moves the
    // bytes after a member by that member's extent.
    std::vector<const ZipFileHeader*> byData;
    for (const RefPointer<ZipFileHeader>& member : members)
        byData.push_back(member.Get());
    // Once sorted by position, comparing neighbours is enough.
    std::sort(byData.begin(), byData.end(),
              [](const ZipFileHeader* a, const ZipFileHeader* b) { return a->localOffset < b->localOffset; });
    for (size_t i = 1; i < byData.size(); ++i)
    {
        const ZipFileHeader* previous = byData[i - 1];
        // Two members with the same localOffset fail here too, since the fixed header alone has a
        // size above zero.
        if (u64(previous->localOffset) + ZipLocalHeader::FixedSize + previous->GetStoredExtent() >
            byData[i]->localOffset)
            return false;
    }
    return true;
}

// Record writing ---------------------------------------------------------

bool ZipStorageVolume::WriteEmptyEndRecord()
{
    u8 bytes[ZipEndRecord::FixedSize];
    ZipEndRecord::BuildEmpty(bytes);
    // Written at position 0, so this is for an archive that holds no bytes yet.
    if (!PrepareForWriting() || !WriteArchive(0, sizeof(bytes), bytes))
        return false;
    hasEndRecord = true;
    return true;
}

bool ZipStorageVolume::WriteEndCounts()
{
    ZipEndRecord record;
    record.entryCount = entryCount;
    record.centralSize = centralSize;
    record.centralOffset = centralOffset;
    u8 bytes[ZipEndRecord::CountsSize];
    record.BuildCounts(bytes);
    // Patches the counts in place and leaves the rest of the end record alone. endRecordOffset
    // must already name the place where the record now lies, so edits call this after their moves
    // and offset updates.
    return WriteArchive(u64(endRecordOffset) + ZipEndRecord::CountsOffset, sizeof(bytes), bytes);
}

bool ZipStorageVolume::WriteLocalOffset(const ZipFileHeader* member)
{
    u8 bytes[4];
    LittleEndian::Write32(bytes, member->localOffset);
    // The member's centralOffset must match where its record lies at this moment: ResizeEntryData
    // calls this after moving the bytes and shifting the offset, RemoveEntry before doing either.
    return WriteArchive(u64(member->centralOffset) + ZipCentralRecord::LocalOffsetOffset, sizeof(bytes),
                        bytes);
}

ZipFileHeader* ZipStorageVolume::GetLastByData() const
{
    ZipFileHeader* last = nullptr;
    for (const RefPointer<ZipFileHeader>& member : members)
    {
        // Compares positions and not list order, because the central directory may list members in
        // a different order from their data.
        if (last == nullptr || member->localOffset > last->localOffset)
            last = member.Get();
    }
    return last;
}

bool ZipStorageVolume::FindDataEnd()
{
    ZipFileHeader* last = GetLastByData();
    if (last == nullptr)
    {
        // 0 also stands for "not known yet", so an archive without members comes through here
        // again on the next AddEntry, at no cost in reads.
        dataEnd = 0;
        return true;
    }
    u8 fixed[ZipLocalHeader::FixedSize];
    ZipLocalHeader header;
    if (!ReadArchive(last->localOffset, sizeof(fixed), fixed) || !header.Decode(fixed))
        return false;
    // The central record does not give the local header's full length, so the last member's local
    // header is read to find where its data ends.
    const u64 end = u64(last->localOffset) + header.GetDataStart() + last->GetStoredExtent();
    if (end > centralOffset)
        return false;
    dataEnd = static_cast<u32>(end);
    return true;
}

// Edits ------------------------------------------------------------------

ZipTreeNode* ZipStorageVolume::AddEntry(const String& name, bool directory, ZipTreeNode* parentNode,
                                        u32* localSize, u32* centralSizeOut)
{
    FileSystemLock lock;
    // The end record counts members in 16 bits, so an archive with 65535 members takes no more.
    if (entryCount == UINT16_MAX || !PrepareForWriting())
        return nullptr;
    if (!hasEndRecord && !WriteEmptyEndRecord())
        return nullptr;

    String path;
    parentNode->BuildPath(path);
    if (!path.IsEmpty())
        path.Append(UniChar(u'/'));
    path.Append(name);
    // A trailing slash is what marks a directory in a zip archive: "skins" under "models" is
    // stored as "models/skins/".
    if (directory)
        path.Append(UniChar(u'/'));
    bool utf8Name = false;
    const AString nameBytes = ZipMemberName::Encode(path, utf8Name);
    // Name lengths are 16-bit fields in both records. The limit applies to the encoded bytes of
    // the whole path, not to its characters.
    if (nameBytes.IsEmpty() || nameBytes.GetLength() > UINT16_MAX)
        return nullptr;
    const u16 nameLength = static_cast<u16>(nameBytes.GetLength());
    const u32 localLength = ZipLocalHeader::FixedSize + nameLength;
    const u32 centralLength = ZipCentralRecord::FixedSize + nameLength;

    if (dataEnd == 0 && !FindDataEnd())
        return nullptr;

    RefPointer<ZipFileHeader> member = Make<ZipFileHeader>();
    member->flags = utf8Name ? ZipFileHeader::FlagUtf8Name : 0;
    member->attributes = AttributeReadable | AttributeWritable | AttributeRemovable;
    if (directory)
        member->attributes |= AttributeDirectory;
    // The new member starts where the last one ends, so no existing local offset changes.
    member->localOffset = dataEnd;

    const u64 size = GetArchiveSize();
    // Offsets are 32-bit, so the grown archive has to stay within that range. The second test
    // keeps the byte count of the move below from wrapping.
    if (size + localLength + centralLength > UINT32_MAX || size < member->localOffset)
        return nullptr;
    // Makes room for both records at once, before either move pushes bytes past the old end.
    if (!archive->SetSize(size + localLength + centralLength))
        return nullptr;

    // The local header goes where the data ends; the central directory and
    // end record move up to make room.
    std::vector<u8> record(std::max(localLength, centralLength));
    u8 localFixed[ZipLocalHeader::FixedSize];
    ZipLocalHeader::Build(*member, nameLength, localFixed);
    std::copy(localFixed, localFixed + sizeof(localFixed), record.begin());
    std::copy(nameBytes.GetData(), nameBytes.GetData() + nameLength, record.begin() + sizeof(localFixed));
    // The move must come first, or the header would overwrite the bytes it displaces. Adding
    // "a.txt" to an empty 22-byte archive: the local header takes bytes 0 to 34 and the end record
    // moves to 35; then the central record takes 35 to 85 and the end record moves to 86, for 108
    // bytes in total.
    if (!archive->MoveData(member->localOffset, u64(member->localOffset) + localLength,
                           size - member->localOffset) ||
        !WriteArchive(member->localOffset, localLength, record.data()))
        return nullptr;

    // The new member is not in the list yet, so its own offset is set separately below and not
    // shifted twice.
    for (RefPointer<ZipFileHeader>& existing : members)
        existing->centralOffset += localLength;
    dataEnd += localLength;
    centralOffset += localLength;
    centralEnd += localLength;
    endRecordOffset += localLength;
    member->centralOffset = centralEnd;

    u8 centralFixed[ZipCentralRecord::FixedSize];
    // Built after localOffset is set, as the central record stores it.
    ZipCentralRecord::Build(*member, nameLength, centralFixed);
    std::copy(centralFixed, centralFixed + sizeof(centralFixed), record.begin());
    std::copy(nameBytes.GetData(), nameBytes.GetData() + nameLength, record.begin() + sizeof(centralFixed));
    const u64 grown = size + localLength;
    // The second move pushes up whatever follows the last central record, which includes the end
    // record.
    if (!archive->MoveData(centralEnd, u64(centralEnd) + centralLength, grown - centralEnd) ||
        !WriteArchive(centralEnd, centralLength, record.data()))
        return nullptr;

    centralEnd += centralLength;
    endRecordOffset += centralLength;
    centralSize += centralLength;
    entryCount += 1;
    members.Append(member);
    if (!WriteEndCounts())
        return nullptr;
    if (localSize != nullptr)
        *localSize = localLength;
    if (centralSizeOut != nullptr)
        *centralSizeOut = centralLength;
    // The name becomes visible in the tree after both records and the counts have been written.
    return parentNode->GetOrCreateChild(name, member.Get());
}

bool ZipStorageVolume::ResizeEntryData(ZipFileHeader* member, u64 newSize)
{
    FileSystemLock lock;
    // A dataOffset of 0 means PrepareMember has not located the data, so there is nothing to
    // measure the move from.
    if (newSize > UINT32_MAX || member->dataOffset == 0 || !PrepareForWriting())
        return false;
    const u64 oldExtent = member->GetStoredExtent();
    // Signed, as the data may shrink. The old extent includes a data descriptor, so that is
    // replaced together with the data.
    const s64 delta = static_cast<s64>(newSize) - static_cast<s64>(oldExtent);
    bool written = true;
    if (delta != 0)
    {
        const u64 size = GetArchiveSize();
        const u64 tail = u64(member->dataOffset) + oldExtent;
        if (tail > size || static_cast<s64>(size) + delta > static_cast<s64>(UINT32_MAX))
            return false;
        // Growing extends the file before the move, so that the tail has somewhere to go;
        // shrinking cuts the file after the move, or the tail would lose its last bytes.
        if (delta > 0 && !archive->SetSize(size + static_cast<u64>(delta)))
            return false;
        if (!archive->MoveData(tail, u64(member->dataOffset) + newSize, size - tail))
            return false;
        if (delta < 0 && !archive->SetSize(size - static_cast<u64>(-delta)))
            return false;

        // A negative change becomes a large unsigned value whose addition wraps around to a
        // subtraction: going from 40 bytes to 25 gives 4294967281, and 175 plus that is 160.
        const u32 shift = static_cast<u32>(delta);
        for (RefPointer<ZipFileHeader>& other : members)
        {
            other->centralOffset += shift;
            // Members stored after this one have moved. The member itself keeps its local offset,
            // but its central record has moved like the others.
            if (other->localOffset > member->localOffset)
            {
                other->localOffset += shift;
                // A dataOffset of 0 means "not located" and has to stay 0.
                if (other->dataOffset != 0)
                    other->dataOffset += shift;
                written = WriteLocalOffset(other.Get()) && written;
            }
        }
        if (dataEnd != 0)
            dataEnd += shift;
        centralOffset += shift;
        centralEnd += shift;
        endRecordOffset += shift;
        written = WriteEndCounts() && written;
    }
    if (member->HasDataDescriptor())
    {
        // The descriptor is gone with the old data.
        member->flags &= static_cast<u16>(~ZipFileHeader::FlagDataDescriptor);
        u8 bytes[2];
        LittleEndian::Write16(bytes, member->flags);
        // The flags are held in both records, so both are patched. With the flag clear, a reader
        // takes the CRC-32 and sizes from the local header, which FlushMember fills in afterwards.
        written = WriteArchive(u64(member->localOffset) + ZipLocalHeader::FlagsOffset, 2, bytes) &&
                  WriteArchive(u64(member->centralOffset) + ZipCentralRecord::FlagsOffset, 2, bytes) &&
                  written;
    }
    return written;
}

bool ZipStorageVolume::RemoveEntry(ZipTreeNode* node)
{
    FileSystemLock lock;
    ZipTreeNode* parentNode = node->GetParentNode();
    ZipFileHeader* member = node->GetHeader();
    if (member == nullptr)
    {
        // A directory that only names passed through: no bytes to remove.
        if (parentNode != nullptr)
            parentNode->EraseChild(node);
        return true;
    }
    if (!PrepareForWriting())
        return false;
    // Both records are read back because their name, extra field and comment lengths are not kept
    // in memory, and the exact extents are needed to close the gaps.
    u8 localFixed[ZipLocalHeader::FixedSize];
    u8 centralFixed[ZipCentralRecord::FixedSize];
    ZipLocalHeader local;
    ZipCentralRecord central;
    if (!ReadArchive(member->localOffset, sizeof(localFixed), localFixed) || !local.Decode(localFixed) ||
        !ReadArchive(member->centralOffset, sizeof(centralFixed), centralFixed) ||
        !central.Decode(centralFixed))
        return false;
    const u32 localStart = member->localOffset;
    const u32 centralStart = member->centralOffset;
    const u64 extent = u64(local.GetDataStart()) + member->GetStoredExtent();
    const u64 centralExtent = central.GetExtent();
    const u64 size = GetArchiveSize();
    // Last check before anything changes; it also keeps the byte counts of the moves below from
    // wrapping.
    if (localStart + extent > centralOffset || centralStart + centralExtent > centralEnd || centralEnd > size)
        return false;
    const u32 removedData = static_cast<u32>(extent);
    const u32 removedRecord = static_cast<u32>(centralExtent);

    RefPointer<ZipFileHeader> keep(member);
    // Taken out first so that the loops below adjust just the remaining members; the removed one's
    // place lives on in the local values.
    ForgetMember(member);
    bool written = true;
    for (RefPointer<ZipFileHeader>& other : members)
    {
        if (other->localOffset > localStart)
        {
            other->localOffset -= removedData;
            if (other->dataOffset != 0)
                other->dataOffset -= removedData;
            // Done while the central records are still in their old places, which the
            // centralOffset values still describe; the moves then carry the corrected fields
            // along.
            written = WriteLocalOffset(other.Get()) && written;
        }
    }
    // The central record's gap is closed first, as it lies higher and localStart stays valid. With
    // a 35-byte local part, a 51-byte central record and a 22-byte end record: 22 bytes go from 86
    // to 35, then 22 bytes from 35 to 0, and the size drops from 108 to 22.
    if (!archive->MoveData(centralStart + centralExtent, centralStart,
                           size - (centralStart + centralExtent)) ||
        !archive->MoveData(localStart + extent, localStart, size - centralExtent - (localStart + extent)) ||
        !archive->SetSize(size - extent - centralExtent))
        written = false;

    for (RefPointer<ZipFileHeader>& other : members)
    {
        // Records behind the removed one drop by both amounts, those before it just by the removed
        // data. The comparison needs the old offset, so it comes before the second subtraction.
        if (other->centralOffset > centralStart)
            other->centralOffset -= removedRecord;
        other->centralOffset -= removedData;
    }
    centralOffset -= removedData;
    if (dataEnd != 0)
        dataEnd -= removedData;
    centralEnd -= removedData + removedRecord;
    endRecordOffset -= removedData + removedRecord;
    centralSize -= removedRecord;
    entryCount -= 1;
    written = WriteEndCounts() && written;
    if (parentNode != nullptr)
        parentNode->EraseChild(node);
    return written;
}

void ZipStorageVolume::ForgetMember(ZipFileHeader* member)
{
    // Does nothing when the record is not in the list.
    for (u32 i = 0; i < members.GetSize(); ++i)
    {
        if (members[i].Get() == member)
        {
            members.Erase(i);
            return;
        }
    }
}

bool ZipStorageVolume::RemoveTree(ZipTreeNode* node, bool force)
{
    FileSystemLock lock;
    const ZipFileHeader* member = node->GetHeader();
    // The check applies to nodes with a record; folders that exist just through member names have
    // no attributes to forbid removal.
    if (!force && member != nullptr && (member->attributes & AttributeRemovable) == 0)
        return false;
    while (!node->GetChildren().IsEmpty())
    {
        // Removes what is below the node and leaves the node itself to the caller. The reference
        // keeps the child alive while RemoveEntry erases it from its parent. A child goes after
        // its own children, and a failure stops the walk with earlier removals already done.
        RefPointer<ZipTreeNode> child = node->GetChildren().begin()->second;
        if (!RemoveTree(child.Get(), force) || !RemoveEntry(child.Get()))
            return false;
    }
    return true;
}

// Member data ------------------------------------------------------------

bool ZipStorageVolume::PrepareMember(ZipFileHeader* member)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    // 0 can stand for "not located" because a local header precedes the data, so real data cannot
    // start at 0. Later calls return here without reading.
    if (member->dataOffset != 0)
        return true;
    if (!member->HasPlausibleSizes())
        return Refuse("a member's sizes do not fit its method");
    u8 fixed[ZipLocalHeader::FixedSize];
    ZipLocalHeader header;
    if (!ReadArchive(member->localOffset, sizeof(fixed), fixed) || !header.Decode(fixed))
        return Refuse("a member's local header is missing");
    if (!header.Matches(*member))
        return Refuse("a member's local header disagrees with its central record");
    // Uses the local header's own name and extra field lengths; taking them from the central
    // record could point into the wrong bytes.
    const u64 dataStart = u64(member->localOffset) + header.GetDataStart();
    if (dataStart + member->GetStoredExtent() > centralOffset)
        return Refuse("a member's data runs past the central directory");
    member->dataOffset = static_cast<u32>(dataStart);
    return true;
}

bool ZipStorageVolume::LoadMemberData(ZipFileHeader* member)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    // An empty member needs no segments, and data already in memory may hold unwritten changes
    // that a reload would discard.
    if (member->uncompressedSize == 0 || member->HasData())
        return true;
    if (member->IsEncrypted())
        return Refuse("a member is encrypted");
    if (member->dataOffset == 0)
        return false;
    bool loaded = false;
    if (member->method == ZipFileHeader::MethodStored)
        loaded = LoadStoredData(member);
    else if (member->method == ZipFileHeader::MethodDeflated)
        loaded = LoadDeflatedData(member);
    else
        return Refuse("a member's compression method is not supported");
    if (!loaded)
    {
        // Partly filled segments would make HasData report usable data on the next read.
        member->FreeSegments();
        return false;
    }
    // A member whose bytes do not give its CRC-32 is damaged: refuse it.
    if (member->ComputeCrc() != member->crc32)
    {
        member->FreeSegments();
        return Refuse("a member's data does not match its CRC-32");
    }
    return true;
}

bool ZipStorageVolume::LoadStoredData(ZipFileHeader* member)
{
    // Stored sizes equal the bytes in the archive, so this asks for no more than the file holds.
    if (!member->AppendCapacity(member->uncompressedSize))
        return Refuse("no memory for a member's data");
    u64 outstanding = member->uncompressedSize;
    u64 position = member->dataOffset;
    for (const ZipFileHeader::FileDataSegment& segment : member->segments)
    {
        // Segments can offer more room than the data needs: 100 bytes over two segments of 64 are
        // read as 64 and 36.
        const u64 piece = std::min<u64>(outstanding, segment.length);
        if (piece == 0)
            break;
        if (!ReadArchive(position, piece, segment.data))
            return Refuse("a member's data could not be read");
        position += piece;
        outstanding -= piece;
    }
    return true;
}

ZipCompression::Input ZipStorageVolume::MemberInput(const ZipFileHeader* member)
{
    const u64 start = member->dataOffset;
    // Captures the start position by value, so the returned reader is good for as long as this
    // volume lives and no edit moves the member's data.
    return [this, start](u64 position, u64 size, u8* buffer) {
        return ReadArchive(start + position, size, buffer);
    };
}

bool ZipStorageVolume::LoadDeflatedData(ZipFileHeader* member)
{
    // The member itself receives the output in its segments; LoadMemberData frees them if this
    // fails.
    if (!ZipCompression::Inflate(MemberInput(member), member->compressedSize, *member))
        return Refuse("a member's data does not inflate to its size");
    return true;
}

bool ZipStorageVolume::VerifyDeflatedMember(ZipFileHeader* member)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    if (member->dataOffset == 0)
        return false;
    u32 crc = 0;
    // Computes the CRC-32 from the inflated output without giving the member any segments, so a
    // check leaves its memory use unchanged.
    if (!ZipCompression::InflateCrc(MemberInput(member), member->compressedSize, member->uncompressedSize,
                                    crc))
        return Refuse("a member's data does not inflate to its size");
    if (crc != member->crc32)
        return Refuse("a member's data does not match its CRC-32");
    return true;
}

bool ZipStorageVolume::InflateMemberInto(const ZipFileHeader* member, void* buffer)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    if (member->dataOffset == 0)
        return false;
    u32 crc = 0;
    // The buffer must have room for uncompressedSize bytes. It may already be filled when the
    // CRC-32 turns out wrong, so the caller has to disregard its content on false.
    if (!ZipCompression::InflateInto(MemberInput(member), member->compressedSize, static_cast<u8*>(buffer),
                                     member->uncompressedSize, crc))
        return Refuse("a member's data does not inflate to its size");
    if (crc != member->crc32)
        return Refuse("a member's data does not match its CRC-32");
    return true;
}

bool ZipStorageVolume::VerifyStoredMember(ZipFileHeader* member)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    if (member->dataOffset == 0)
        return false;
    // Allocated without exceptions, so a lack of memory is reported as a failed check.
    std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[VerifyChunkSize]);
    if (!buffer)
        return false;
    u32 crc = ZipCrc32::Start;
    u64 position = member->dataOffset;
    u64 outstanding = member->uncompressedSize;
    while (outstanding > 0)
    {
        const u64 piece = std::min(outstanding, VerifyChunkSize);
        if (!ReadArchive(position, piece, buffer.get()))
            return false;
        crc = ZipCrc32::Update(crc, buffer.get(), piece);
        position += piece;
        outstanding -= piece;
    }
    if (ZipCrc32::Finish(crc) != member->crc32)
        return Refuse("a member's data does not match its CRC-32");
    return true;
}

bool ZipStorageVolume::ReadMemberData(const ZipFileHeader* member, u64 position, u64 size, void* buffer,
                                      u64* done)
{
    VARO_ASSERT_FILE_SYSTEM_LOCKED();
    if (!archive || member->dataOffset == 0)
        return false;
    // The position counts from the start of the member's data and is not clipped here;
    // ZipStorageFile::DoReadAt has already limited the range to the member. A short read shows in
    // the count of bytes done.
    return archive->ReadAt(u64(member->dataOffset) + position, size, buffer, done);
}

bool ZipStorageVolume::WriteMemberData(ZipFileHeader* member, const u8* block, u32 size)
{
    // A block holds the compressed bytes; without one, the segments are written as they are. The
    // archive must already have been resized to fit, or the write would run into the next member.
    if (block != nullptr)
        return WriteArchive(member->dataOffset, size, block);
    u64 outstanding = size;
    u64 position = member->dataOffset;
    for (const ZipFileHeader::FileDataSegment& segment : member->segments)
    {
        const u64 piece = std::min<u64>(outstanding, segment.length);
        if (piece == 0)
            break;
        if (!WriteArchive(position, piece, segment.data))
            return false;
        position += piece;
        outstanding -= piece;
    }
    return outstanding == 0;
}

bool ZipStorageVolume::FlushMember(ZipFileHeader* member)
{
    FileSystemLock lock;
    if (!member->dirty)
        return true;
    // Decides the method and the final size first, because the space in the archive has to match
    // before data is written.
    ZipCompression::Compressed compressed = ZipCompression::Deflate(*member);
    if (!ResizeEntryData(member, compressed.compressedSize))
        return false;
    // The archive now holds this many bytes for the member, whatever follows.
    member->compressedSize = compressed.compressedSize;
    if (!WriteMemberData(member, compressed.block.get(), compressed.compressedSize))
        return false;
    // Both records name the method, so a change, say from stored to deflated, is written to both.
    if (compressed.method != member->method)
    {
        u8 bytes[2];
        LittleEndian::Write16(bytes, compressed.method);
        if (!WriteArchive(u64(member->localOffset) + ZipLocalHeader::MethodOffset, 2, bytes) ||
            !WriteArchive(u64(member->centralOffset) + ZipCentralRecord::MethodOffset, 2, bytes))
            return false;
        member->method = compressed.method;
    }
    member->crc32 = compressed.crc32;
    // CRC-32, compressed size and uncompressed size lie next to each other in the same order in
    // both records, so one 12-byte block serves for both.
    u8 values[12];
    LittleEndian::Write32(values, member->crc32);
    LittleEndian::Write32(values + 4, member->compressedSize);
    LittleEndian::Write32(values + 8, member->uncompressedSize);
    if (!WriteArchive(u64(member->localOffset) + ZipLocalHeader::CrcOffset, sizeof(values), values) ||
        !WriteArchive(u64(member->centralOffset) + ZipCentralRecord::CrcOffset, sizeof(values), values))
        return false;
    // Cleared after the last write, so a failure at an earlier step leaves the member marked for
    // another attempt.
    member->dirty = false;
    return true;
}

bool ZipStorageVolume::HasUnwrittenChanges() const
{
    for (const RefPointer<ZipFileHeader>& member : members)
    {
        // A member that still has a writer is not counted: its changes are still in progress and
        // are written when that writer lets go.
        if (member->dirty && member->handles.GetWriters() == 0)
            return true;
    }
    return false;
}

bool ZipStorageVolume::WriteBackUnwritten()
{
    FileSystemLock lock;
    bool allWritten = true;
    for (RefPointer<ZipFileHeader>& member : members)
    {
        if (!member->dirty || member->handles.GetWriters() > 0)
            continue;
        if (!FlushMember(member.Get()))
        {
            allWritten = false;
            // One failure does not stop the rest; the member stays dirty with its data in memory.
            continue;
        }
        // With readers still open the data stays, and the last handle's destructor frees it.
        if (!member->IsOpen())
            member->FreeSegments();
    }
    return allWritten;
}

} // namespace VARO
