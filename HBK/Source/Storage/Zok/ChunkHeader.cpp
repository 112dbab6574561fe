#include "Storage/Zok/ChunkHeader.h"

#include "Storage/Zok/Stream.h"

namespace VARO {

void ChunkHeader::Parse(const u8 (&bytes)[Size])
{
    // The fields fill the bytes exactly, so no read can run short.
    Stream stream(static_cast<const void*>(bytes), Size, true);
    (void)stream.ReadU16(type.first);
    (void)stream.ReadU16(type.second);
    (void)stream.ReadU64(totalSize);
    (void)stream.ReadU32(flags);
    (void)stream.ReadU32(reserved);
}

void ChunkHeader::Serialize(u8 (&bytes)[Size]) const
{
    Stream stream(static_cast<void*>(bytes), Size, true);
    stream.WriteU16(type.first);
    stream.WriteU16(type.second);
    stream.WriteU64(totalSize);
    stream.WriteU32(flags);
    stream.WriteU32(reserved);
}

} // namespace VARO
