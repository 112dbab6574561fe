/*
 * Translates between the 30 fixed bytes of a local header and their values, and compares those
 * values with the member's central record. Decode has to succeed before Matches or GetDataStart
 * mean anything.
 */
#include "Storage/Zip/ZipLocalHeader.h"

#include "Base/LittleEndian.h"
#include "Storage/Zip/ZipFileHeader.h"

#include <cstring>

namespace VARO {

bool ZipLocalHeader::Decode(const u8 (&bytes)[FixedSize])
{
    // A wrong signature returns before any field is changed.
    if (LittleEndian::Read32(bytes) != Signature)
        return false;
    flags = LittleEndian::Read16(bytes + 6);
    method = LittleEndian::Read16(bytes + 8);
    crc32 = LittleEndian::Read32(bytes + 14);
    compressedSize = LittleEndian::Read32(bytes + 18);
    uncompressedSize = LittleEndian::Read32(bytes + 22);
    nameLength = LittleEndian::Read16(bytes + 26);
    extraLength = LittleEndian::Read16(bytes + 28);
    return true;
}

void ZipLocalHeader::Build(const ZipFileHeader& member, u16 nameLength, u8 (&bytes)[FixedSize])
{
    // Clearing first defines the bytes not written below: the time and date at 10 to 13 and the
    // extra field length at 28 stay zero, so the data must follow the name directly.
    std::memset(bytes, 0, FixedSize);
    LittleEndian::Write32(bytes, Signature);
    LittleEndian::Write16(bytes + 4, member.versionNeeded);
    LittleEndian::Write16(bytes + 6, member.flags);
    LittleEndian::Write16(bytes + 8, member.method);
    LittleEndian::Write32(bytes + 14, member.crc32);
    LittleEndian::Write32(bytes + 18, member.compressedSize);
    LittleEndian::Write32(bytes + 22, member.uncompressedSize);
    LittleEndian::Write16(bytes + 26, nameLength);
}

bool ZipLocalHeader::Matches(const ZipFileHeader& member) const
{
    // The flags must agree bit for bit, so the descriptor test below holds for both records.
    if (flags != member.flags || (flags & ZipFileHeader::FlagEncrypted) != 0)
        return false;
    if (method != member.method ||
        (method != ZipFileHeader::MethodStored && method != ZipFileHeader::MethodDeflated))
        return false;
    if ((flags & ZipFileHeader::FlagDataDescriptor) != 0)
    {
        // Streaming writers leave what they did not know yet as zero.
        return (crc32 == 0 || crc32 == member.crc32) &&
               (compressedSize == 0 || compressedSize == member.compressedSize) &&
               (uncompressedSize == 0 || uncompressedSize == member.uncompressedSize);
    }
    // Without a descriptor there is no later place for these values, so a zero is accepted only if
    // the central record also has zero.
    return crc32 == member.crc32 && compressedSize == member.compressedSize &&
           uncompressedSize == member.uncompressedSize;
}

} // namespace VARO
