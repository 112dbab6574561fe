#pragma once

#include "Base/Types.h"
#include "Storage/Attributes.h"

namespace VARO {

class ZipFileHeader;

// A central directory file header: 46 fixed bytes, then name, extra field and comment.
class ZipCentralRecord
{
public:
    static constexpr u32 Signature = 0x02014B50;
    static constexpr u32 FixedSize = 46;
    static constexpr u32 MethodOffset = 10;
    static constexpr u32 FlagsOffset = 8;
    static constexpr u32 CrcOffset = 16;
    static constexpr u32 LocalOffsetOffset = 42;

    // False when the signature does not match.
    [[nodiscard]] bool Decode(const u8 (&bytes)[FixedSize]);
    // 46 bytes followed by nameLength name bytes; the caller writes the name.
    static void Build(const ZipFileHeader& member, u16 nameLength, u8 (&bytes)[FixedSize]);

    u32 GetExtent() const { return FixedSize + nameLength + extraLength + commentLength; }
    // Copies the values a member keeps into `member`.
    void CopyTo(ZipFileHeader& member) const;

    // The attributes of a member from the host that made it; Removable only
    // in an archive that may be written; Directory follows the name.
    static Attributes MapAttributes(u16 versionMadeBy, u32 externalAttributes, bool archiveWritable,
                                    bool directory);

    u16 versionMadeBy = 0;
    u16 versionNeeded = 0;
    u16 flags = 0;
    u16 method = 0;
    u32 crc32 = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    u16 nameLength = 0;
    u16 extraLength = 0;
    u16 commentLength = 0;
    u32 externalAttributes = 0;
    u32 localOffset = 0;
};

} // namespace VARO
