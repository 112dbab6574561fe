/*
 * Adds three 64-bit times to the shared entry part, so a file's record is always 24 bytes longer
 * than that part. Read, Write and GetRecordSize have to change together, as the size is used to
 * lay out an archive before the record is written.
 */
#include "Storage/Zok/MonolithTreeFile.h"

#include "Storage/Zok/Stream.h"

namespace VARO {

namespace {

constexpr u64 TimesSize = 24;

} // namespace

// The directory bit is masked out because IsDirectory picks the tag and decides which class an
// entry is cast to.
MonolithTreeFile::MonolithTreeFile(MonolithTree* owningTree, MonolithTreeDirectory* parentDirectory,
                                   const String& elementName, Attributes entryAttributes)
    : MonolithTreeEntry(owningTree, parentDirectory, elementName,
                        static_cast<Attributes>(entryAttributes & ~AttributeDirectory))
{
}

bool MonolithTreeFile::Read(Stream& stream)
{
    if (!ReadEntryPart(stream))
        return false;
    if (!stream.ReadU64(times.creationTime) || !stream.ReadU64(times.modificationTime) ||
        !stream.ReadU64(times.accessTime))
        return Refuse("a record is cut short");
    return true;
}

void MonolithTreeFile::Write(Stream& stream) const
{
    WriteEntryPart(stream);
    stream.WriteU64(times.creationTime);
    stream.WriteU64(times.modificationTime);
    stream.WriteU64(times.accessTime);
}

u64 MonolithTreeFile::GetRecordSize() const
{
    return GetEntryPartSize() + TimesSize;
}

bool MonolithTreeFile::SetSize(u64 newSize)
{
    size = newSize;
    return Save();
}

} // namespace VARO
