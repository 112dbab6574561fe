#include "Storage/Zip/ZipLocalHeader.h"

#include "Storage/Zip/ZipByteOrder.h"
#include "Storage/Zip/ZipFileHeader.h"

#include <cstring>

namespace VARO {

bool ZipLocalHeader::Decode(const u8 (&bytes)[FixedSize])
{
    if (ZipByteOrder::Read32(bytes) != Signature)
        return false;
    flags = ZipByteOrder::Read16(bytes + 6);
    method = ZipByteOrder::Read16(bytes + 8);
    crc32 = ZipByteOrder::Read32(bytes + 14);
    compressedSize = ZipByteOrder::Read32(bytes + 18);
    uncompressedSize = ZipByteOrder::Read32(bytes + 22);
    nameLength = ZipByteOrder::Read16(bytes + 26);
    extraLength = ZipByteOrder::Read16(bytes + 28);
    return true;
}

void ZipLocalHeader::Build(const ZipFileHeader& member, u16 nameLength, u8 (&bytes)[FixedSize])
{
    std::memset(bytes, 0, FixedSize);
    ZipByteOrder::Write32(bytes, Signature);
    ZipByteOrder::Write16(bytes + 4, member.versionNeeded);
    ZipByteOrder::Write16(bytes + 6, member.flags);
    ZipByteOrder::Write16(bytes + 8, member.method);
    ZipByteOrder::Write32(bytes + 14, member.crc32);
    ZipByteOrder::Write32(bytes + 18, member.compressedSize);
    ZipByteOrder::Write32(bytes + 22, member.uncompressedSize);
    ZipByteOrder::Write16(bytes + 26, nameLength);
}

bool ZipLocalHeader::Matches(const ZipFileHeader& member) const
{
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
    return crc32 == member.crc32 && compressedSize == member.compressedSize &&
           uncompressedSize == member.uncompressedSize;
}

} // namespace VARO
