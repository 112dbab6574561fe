#include "Storage/Zip/ZipCrc32.h"

#include <array>

namespace VARO {

namespace {

std::array<u32, 256> MakeTable()
{
    std::array<u32, 256> table{};
    for (u32 i = 0; i < 256; ++i)
    {
        u32 value = i;
        for (int step = 0; step < 8; ++step)
            value = (value & 1) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

const std::array<u32, 256>& Table()
{
    static const std::array<u32, 256> table = MakeTable();
    return table;
}

} // namespace

u32 ZipCrc32::Update(u32 crc, const void* bytes, u64 count)
{
    const std::array<u32, 256>& table = Table();
    const u8* data = static_cast<const u8*>(bytes);
    for (u64 i = 0; i < count; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace VARO
