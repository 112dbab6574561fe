/*
 * Turns the part of a tree record that directories and files share into an entry's fields and
 * back. Reading takes the fields in the order in which writing puts them, but starts behind the
 * tag, which the caller has consumed by then. A refused field ends the read at once and hands the
 * reason to the tree, while the fields read before it keep their new values.
 */
#include "Storage/Zok/MonolithTreeEntry.h"

#include "Storage/Directory.h"
#include "Storage/Zok/MonolithTree.h"
#include "Storage/Zok/Stream.h"

#include <string>

namespace VARO {

namespace {

// Flag bits 0 to 2 carry the attributes 2, 4 and 8; bit 4 carries 0x10.
constexpr Attributes StoredAttributes = AttributeReadable | AttributeWritable | AttributeRemovable;

u32 AttributesToFlags(Attributes attributes)
{
    // The three low attributes move down one bit and the carried bit stays where it is: attributes
    // 0x16 give 0x06 >> 1 = 0x03, with 0x10 added 0x13. FlagsToAttributes turns 0x13 back into
    // 0x16.
    return static_cast<u32>((attributes & StoredAttributes) >> 1) | (attributes & AttributeCarried);
}

Attributes FlagsToAttributes(u32 flags)
{
    return static_cast<Attributes>(((flags & 0x7) << 1) | (flags & AttributeCarried));
}

} // namespace

MonolithTreeEntry::MonolithTreeEntry(MonolithTree* owningTree, MonolithTreeDirectory* parentDirectory,
                                     const String& elementName, Attributes entryAttributes)
    : attributes(entryAttributes), name(elementName), tree(owningTree), parent(parentDirectory)
{
}

MonolithTreeEntry::~MonolithTreeEntry() = default;

bool MonolithTreeEntry::Read(Stream& stream)
{
    return ReadEntryPart(stream);
}

void MonolithTreeEntry::Write(Stream& stream) const
{
    WriteEntryPart(stream);
}

u64 MonolithTreeEntry::GetRecordSize() const
{
    return GetEntryPartSize();
}

bool MonolithTreeEntry::Save()
{
    return tree != nullptr && tree->Write();
}

bool MonolithTreeEntry::Refuse(const char* reason) const
{
    // An entry without a tree loses the reason, but the result is false as well.
    return tree != nullptr ? tree->Refuse(reason) : false;
}

bool MonolithTreeEntry::ReadEntryPart(Stream& stream)
{
    u32 flags = 0;
    if (!stream.ReadU32(flags))
        return Refuse(CutShort);
    // Only the bits that a record stores are replaced. The directory bit is not among them, so it
    // keeps the value set at construction.
    attributes = static_cast<Attributes>((attributes & ~(StoredAttributes | AttributeCarried)) |
                                         FlagsToAttributes(flags));

    std::u16string units;
    u16 unit = 0;
    for (;;)
    {
        if (!stream.ReadU16(unit))
            return Refuse(CutShort);
        if (unit == 0)
            break;
        units.push_back(static_cast<UniChar>(unit));
    }
    name = String(units.data(), static_cast<u32>(units.size()));
    // The root has no name; every other name becomes a path component.
    if (parent != nullptr && !Directory::IsSafeComponentName(name))
        return Refuse("an entry's name is empty or leads out of its folder");

    u64 storedSize = 0;
    if (!stream.ReadU64(storedSize))
        return Refuse(CutShort);
    // Without this check the unsigned subtraction below would wrap to a huge size.
    if (storedSize < StoredSizeBias)
        return Refuse("an entry's stored size is below 20");
    size = storedSize - StoredSizeBias;
    return true;
}

void MonolithTreeEntry::WriteEntryPart(Stream& stream) const
{
    stream.WriteU16(IsDirectory() ? DirectoryTag : FileTag);
    stream.WriteU32(AttributesToFlags(attributes));
    for (u32 i = 0; i < name.GetLength(); ++i)
        stream.WriteU16(static_cast<u16>(name.GetAt(i)));
    stream.WriteU16(0);
    stream.WriteU64(size + StoredSizeBias);
}

u64 MonolithTreeEntry::GetEntryPartSize() const
{
    // A name of two units gives 16 + 4 = 20 bytes. This has to match what WriteEntryPart puts out,
    // since chunk sizes are computed from it.
    return EntryPartSize + 2 * static_cast<u64>(name.GetLength());
}

} // namespace VARO
