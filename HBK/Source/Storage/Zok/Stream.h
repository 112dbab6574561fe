#pragma once

#include "Base/Types.h"

namespace VARO {

// A cursor over a byte buffer that reads and writes integers in one byte
// order. A value is transferred only when all of its bytes fit before the
// end: a write that does not fit does nothing, a read that does not fit
// yields 0; neither advances.
class Stream
{
public:
    Stream(void* data, u32 size, bool bigEndian);
    Stream(const void* data, u32 size, bool bigEndian);
    virtual ~Stream() = default;

    [[nodiscard]] bool ReadU16(u16& value);
    [[nodiscard]] bool ReadU32(u32& value);
    [[nodiscard]] bool ReadU64(u64& value);
    bool WriteU16(u16 value);
    bool WriteU32(u32 value);
    bool WriteU64(u64 value);

    u32 GetPosition() const { return position; }
    u32 GetSize() const { return size; }
    u32 GetRemaining() const { return size - position; }

private:
    [[nodiscard]] bool ReadValue(u32 byteCount, u64& value);
    bool WriteValue(u32 byteCount, u64 value);

    u8* writable = nullptr;
    const u8* data = nullptr;
    u32 size = 0;
    u32 position = 0;
    bool bigEndian = true;
};

} // namespace VARO
