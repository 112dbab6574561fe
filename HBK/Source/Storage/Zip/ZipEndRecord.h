#pragma once

#include "Base/Types.h"

namespace VARO {

class File;

// The end of central directory record: where the central directory is and
// how many records it holds. Only one disk, no zip64.
class ZipEndRecord
{
public:
    static constexpr u32 Signature = 0x06054B50;
    static constexpr u32 FixedSize = 22;
    // The counts, size and offset: the only bytes rewritten after an edit.
    static constexpr u32 CountsOffset = 8;
    static constexpr u32 CountsSize = 12;

    // The offset of the signature nearest the end of the file within its
    // last 65535 bytes; false when there is none or a read fails.
    [[nodiscard]] static bool Find(File& archive, u64 archiveSize, u32& offset);
    // Reads and checks the record at `offset`.
    [[nodiscard]] bool Read(File& archive, u64 archiveSize, u32 recordOffset);

    static void BuildEmpty(u8 (&bytes)[FixedSize]);
    void BuildCounts(u8 (&bytes)[CountsSize]) const;

    u32 offset = 0;
    u16 entryCount = 0;
    u32 centralSize = 0;
    u32 centralOffset = 0;
};

} // namespace VARO
