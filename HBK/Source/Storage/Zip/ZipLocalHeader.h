#pragma once

#include "Base/Types.h"

namespace VARO {

class ZipFileHeader;

// A local file header: 30 fixed bytes, then name and extra field, then the data.
class ZipLocalHeader
{
public:
    static constexpr u32 Signature = 0x04034B50;
    static constexpr u32 FixedSize = 30;
    static constexpr u32 FlagsOffset = 6;
    static constexpr u32 MethodOffset = 8;
    static constexpr u32 CrcOffset = 14;

    // False when the signature does not match.
    [[nodiscard]] bool Decode(const u8 (&bytes)[FixedSize]);
    static void Build(const ZipFileHeader& member, u16 nameLength, u8 (&bytes)[FixedSize]);

    // Whether this header agrees with the member's central record and the
    // member can be read: not encrypted, stored or deflated.
    bool Matches(const ZipFileHeader& member) const;

    u32 GetDataStart() const { return FixedSize + nameLength + extraLength; }

    u16 flags = 0;
    u16 method = 0;
    u32 crc32 = 0;
    u32 compressedSize = 0;
    u32 uncompressedSize = 0;
    u16 nameLength = 0;
    u16 extraLength = 0;
};

} // namespace VARO
