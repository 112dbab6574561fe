/*
 * Finds, checks and builds the record that ends a zip archive. Find scans backwards for the
 * signature and yields an offset for Read, which fills the object only once all its checks have
 * passed, so a failed Read leaves the old values. The two Build functions produce bytes for the
 * caller to write.
 */
#include "Storage/Zip/ZipEndRecord.h"

#include "Storage/File.h"
#include "Base/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace VARO {

namespace {

constexpr u64 SearchRange = 65535;
constexpr u64 SearchStep = 1024;
// One step plus the four bytes of a signature.
constexpr u32 SearchBufferSize = 1028;
constexpr u64 SmallestArchive = 5;

bool IsSignatureAt(const u8* bytes)
{
    return bytes[0] == 0x50 && bytes[1] == 0x4B && bytes[2] == 0x05 && bytes[3] == 0x06;
}

} // namespace

bool ZipEndRecord::Find(File& archive, u64 archiveSize, u32& offset)
{
    const u64 range = std::min(archiveSize, SearchRange);
    if (range < SmallestArchive || archiveSize > UINT32_MAX)
        return false;
    u8 buffer[SearchBufferSize];
    u64 back = 4;
    // Windows of 1028 bytes overlapping by four, from the end backwards, so
    // a signature across two windows is still seen.
    while (back < range)
    {
        back = std::min(back + SearchStep, range);
        const u64 count = std::min<u64>(back, SearchBufferSize);
        // In a 5000-byte file the first window starts at 3972; the second covers 2948 to 3976,
        // four bytes into the first.
        const u64 start = archiveSize - back;
        if (!archive.ReadAt(start, count, buffer, nullptr))
            return false;
        // Starts at the last place where four bytes still fit and goes down, so the match nearest
        // the end wins.
        for (u64 position = count - 4 + 1; position-- > 0;)
        {
            if (IsSignatureAt(buffer + position))
            {
                offset = static_cast<u32>(start + position);
                return true;
            }
        }
    }
    return false;
}

bool ZipEndRecord::Read(File& archive, u64 archiveSize, u32 recordOffset)
{
    // Widened to 64 bits so that an offset near the 32-bit limit cannot wrap past the check.
    if (u64(recordOffset) + FixedSize > archiveSize)
        return false;
    u8 bytes[FixedSize];
    if (!archive.ReadAt(recordOffset, FixedSize, bytes, nullptr))
        return false;
    if (LittleEndian::Read32(bytes) != Signature)
        return false;
    const u16 disk = LittleEndian::Read16(bytes + 4);
    const u16 centralDisk = LittleEndian::Read16(bytes + 6);
    const u16 entriesOnDisk = LittleEndian::Read16(bytes + 8);
    const u16 entriesTotal = LittleEndian::Read16(bytes + 10);
    const u32 size = LittleEndian::Read32(bytes + 12);
    const u32 start = LittleEndian::Read32(bytes + 16);
    if (disk != 0 || centralDisk != 0 || entriesOnDisk != entriesTotal)
        return false;
    // The central directory must end exactly where this record begins: start 1000 and size 200
    // need the record at 1200.
    if (u64(start) + size != recordOffset)
        return false;
    offset = recordOffset;
    entryCount = entriesTotal;
    centralSize = size;
    centralOffset = start;
    return true;
}

void ZipEndRecord::BuildEmpty(u8 (&bytes)[FixedSize])
{
    std::memset(bytes, 0, FixedSize);
    LittleEndian::Write32(bytes, Signature);
}

void ZipEndRecord::BuildCounts(u8 (&bytes)[CountsSize]) const
{
    // Written twice, as the count on this disk and the total, which Read requires to be equal.
    LittleEndian::Write16(bytes, entryCount);
    LittleEndian::Write16(bytes + 2, entryCount);
    LittleEndian::Write32(bytes + 4, centralSize);
    LittleEndian::Write32(bytes + 8, centralOffset);
}

} // namespace VARO
