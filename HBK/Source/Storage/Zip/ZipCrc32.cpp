#include "Storage/Zip/ZipCrc32.h"

#include <zlib.h>

namespace VARO {

u32 ZipCrc32::Update(u32 crc, const void* bytes, u64 count)
{
    // zlib keeps the value complemented between calls; ours is the running register.
    return ~static_cast<u32>(crc32_z(~crc, static_cast<const Bytef*>(bytes), static_cast<z_size_t>(count)));
}

} // namespace VARO
