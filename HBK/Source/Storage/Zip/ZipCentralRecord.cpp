/*
 * Translates between the fixed part of a zip central directory record and the fields of a member.
 * Decode reads the little-endian bytes into this object, from which CopyTo passes on what a member
 * keeps; Build goes the other way, straight from a member to bytes. MapAttributes stands apart and
 * turns the host-specific attribute word into the storage tree's own flags.
 */
#include "Storage/Zip/ZipCentralRecord.h"

#include "Base/LittleEndian.h"
#include "Storage/Zip/ZipFileHeader.h"

#include <cstring>

namespace VARO {

namespace {

constexpr u8 HostMsDos = 0;
constexpr u8 HostUnix = 3;
constexpr u8 HostOsX = 19;

} // namespace

bool ZipCentralRecord::Decode(const u8 (&bytes)[FixedSize])
{
    // Tested before any field is assigned, so a mismatch leaves the object as it was.
    if (LittleEndian::Read32(bytes) != Signature)
        return false;
    versionMadeBy = LittleEndian::Read16(bytes + 4);
    versionNeeded = LittleEndian::Read16(bytes + 6);
    flags = LittleEndian::Read16(bytes + 8);
    method = LittleEndian::Read16(bytes + 10);
    // The offsets skip the modification time and date at 12, and further on the disk number at 34
    // and the internal attributes at 36; these are not kept.
    crc32 = LittleEndian::Read32(bytes + 16);
    compressedSize = LittleEndian::Read32(bytes + 20);
    uncompressedSize = LittleEndian::Read32(bytes + 24);
    nameLength = LittleEndian::Read16(bytes + 28);
    extraLength = LittleEndian::Read16(bytes + 30);
    commentLength = LittleEndian::Read16(bytes + 32);
    externalAttributes = LittleEndian::Read32(bytes + 38);
    localOffset = LittleEndian::Read32(bytes + 42);
    return true;
}

void ZipCentralRecord::Build(const ZipFileHeader& member, u16 nameLength, u8 (&bytes)[FixedSize])
{
    // Fields not written below stay 0. The extra and comment lengths are among them, so only the
    // name may follow the record, and its whole extent is 46 + nameLength.
    std::memset(bytes, 0, FixedSize);
    LittleEndian::Write32(bytes, Signature);
    LittleEndian::Write16(bytes + 4, member.versionMadeBy);
    LittleEndian::Write16(bytes + 6, member.versionNeeded);
    LittleEndian::Write16(bytes + 8, member.flags);
    LittleEndian::Write16(bytes + 10, member.method);
    LittleEndian::Write32(bytes + 16, member.crc32);
    LittleEndian::Write32(bytes + 20, member.compressedSize);
    LittleEndian::Write32(bytes + 24, member.uncompressedSize);
    LittleEndian::Write16(bytes + 28, nameLength);
    LittleEndian::Write32(bytes + 42, member.localOffset);
}

// The three lengths and the external attributes are not passed on; a caller that needs them must
// take them from the record.
void ZipCentralRecord::CopyTo(ZipFileHeader& member) const
{
    member.versionMadeBy = versionMadeBy;
    member.versionNeeded = versionNeeded;
    member.flags = flags;
    member.method = method;
    member.crc32 = crc32;
    member.compressedSize = compressedSize;
    member.uncompressedSize = uncompressedSize;
    member.localOffset = localOffset;
}

Attributes ZipCentralRecord::MapAttributes(u16 versionMadeBy, u32 externalAttributes, bool archiveWritable,
                                           bool directory)
{
    // The high byte names the host system, the low byte the zip version: 0x031E gives 3, Unix.
    const u8 host = static_cast<u8>(versionMadeBy >> 8);
    Attributes attributes = 0;
    if (host == HostUnix || host == HostOsX)
    {
        // Unix hosts keep the file mode in the upper 16 bits, and only the owner's bits count
        // here. For 0x81A40000 the mode is octal 100644: 0400 and 0200 are set and 0100 is not, so
        // the member is readable, writable and removable but not executable.
        const u32 mode = externalAttributes >> 16;
        if ((mode & 0400) != 0)
            attributes |= AttributeReadable;
        if ((mode & 0200) != 0)
            attributes |= AttributeWritable | AttributeRemovable;
        if ((mode & 0100) != 0)
            attributes |= AttributeExecutable;
    }
    else if (host == HostMsDos)
    {
        attributes = AttributeReadable;
        // In the MS-DOS attribute byte bit 0x01 means read-only, so a clear bit grants writing and
        // removal.
        if ((externalAttributes & 0x01) == 0)
            attributes |= AttributeWritable | AttributeRemovable;
        if ((externalAttributes & 0x02) != 0)
            attributes |= AttributeCarried;
    }
    else
    {
        // The attribute word of other hosts is not interpreted; the member gets these defaults.
        attributes = AttributeReadable | AttributeWritable | AttributeRemovable;
    }
    // Runs after the host's mapping so that it overrides it. Only Removable is withdrawn; Writable
    // may remain set in a read-only archive.
    if (!archiveWritable)
        attributes &= static_cast<Attributes>(~AttributeRemovable);
    // The caller's flag decides alone, whatever the host's attribute word says about directories.
    if (directory)
        attributes |= AttributeDirectory;
    else
        attributes &= static_cast<Attributes>(~AttributeDirectory);
    return attributes;
}

} // namespace VARO
