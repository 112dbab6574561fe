/*
 * Moves integers of 2, 4 or 8 bytes between a buffer and the cursor, with all widths going through
 * ReadValue and WriteValue. The position never passes the size, so the remaining count cannot wrap
 * below zero.
 */
#include "Storage/Zok/Stream.h"

namespace VARO {

Stream::Stream(void* buffer, u32 bufferSize, bool isBigEndian)
    : writable(static_cast<u8*>(buffer)), data(static_cast<const u8*>(buffer)), size(bufferSize),
      bigEndian(isBigEndian)
{
}

// Leaves the writable pointer null, which makes each write on a constant buffer fail.
Stream::Stream(const void* buffer, u32 bufferSize, bool isBigEndian)
    : data(static_cast<const u8*>(buffer)), size(bufferSize), bigEndian(isBigEndian)
{
}

bool Stream::ReadU16(u16& value)
{
    u64 read = 0;
    const bool fits = ReadValue(2, read);
    value = static_cast<u16>(read);
    return fits;
}

bool Stream::ReadU32(u32& value)
{
    u64 read = 0;
    const bool fits = ReadValue(4, read);
    value = static_cast<u32>(read);
    return fits;
}

bool Stream::ReadU64(u64& value)
{
    return ReadValue(8, value);
}

bool Stream::WriteU16(u16 value)
{
    return WriteValue(2, value);
}

bool Stream::WriteU32(u32 value)
{
    return WriteValue(4, value);
}

bool Stream::WriteU64(u64 value)
{
    return WriteValue(8, value);
}

bool Stream::ReadValue(u32 byteCount, u64& value)
{
    value = 0;
    if (GetRemaining() < byteCount)
        return false;
    for (u32 i = 0; i < byteCount; ++i)
    {
        // For the bytes 12 34, big endian shifts the first by 8 and the second by 0, giving
        // 0x1234; little endian gives 0x3412.
        const u32 shift = bigEndian ? 8 * (byteCount - 1 - i) : 8 * i;
        value |= static_cast<u64>(data[position + i]) << shift;
    }
    position += byteCount;
    return true;
}

bool Stream::WriteValue(u32 byteCount, u64 value)
{
    if (writable == nullptr || GetRemaining() < byteCount)
        return false;
    for (u32 i = 0; i < byteCount; ++i)
    {
        const u32 shift = bigEndian ? 8 * (byteCount - 1 - i) : 8 * i;
        writable[position + i] = static_cast<u8>(value >> shift);
    }
    position += byteCount;
    return true;
}

} // namespace VARO
