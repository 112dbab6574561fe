/*
 * Turns a pixel format into the masks, shifts and tables with which a converter can take a pixel
 * apart. DescribePixelFormat stores the format first, then either attaches the palette of an
 * indexed format or picks one of two describers by the pixel's bit count. The describer chooses
 * constants for the four channels and has SetChannels copy them into the result. A format without
 * a case keeps the zeros the structure starts with.
 */
#include "Base/Bitmap/PixelFormatInfo.h"

#include <array>

namespace VARO {

namespace {

// floor(i * 255 / (2^bits - 1)) for every packed value i.
template <u32 Bits> constexpr std::array<u8, (1u << Bits)> MakeExpansionTable()
{
    std::array<u8, (1u << Bits)> table{};
    constexpr u32 top = (1u << Bits) - 1;
    // Multiplying before dividing keeps both ends exact: 0 stays 0 and top becomes 255. With 5
    // bits, 16 gives 16 * 255 / 31 = 4080 / 31, cut to 131.
    for (u32 i = 0; i <= top; ++i)
        table[i] = static_cast<u8>(i * 255 / top);
    return table;
}

// Descriptions hold bare pointers into these arrays, so the arrays must last as long as the
// program.
constexpr std::array<u8, 2> ExpansionTable1 = MakeExpansionTable<1>();
constexpr std::array<u8, 16> ExpansionTable4 = MakeExpansionTable<4>();
constexpr std::array<u8, 32> ExpansionTable5 = MakeExpansionTable<5>();
constexpr std::array<u8, 64> ExpansionTable6 = MakeExpansionTable<6>();

// One channel's constants side by side, so that a format reads as four rows; SetChannels spreads
// them over the parallel arrays of PixelFormatInfo.
struct ChannelLayout
{
    u32 mask;
    u8 shift;
    u8 loss;
    u8 byteIndex;
    const u8* table;
};

void SetChannels(PixelFormatInfo& info, const ChannelLayout (&channels)[4])
{
    for (u32 c = 0; c < 4; ++c)
    {
        info.mask[c] = channels[c].mask;
        info.shift[c] = channels[c].shift;
        info.loss[c] = channels[c].loss;
        info.byteIndex[c] = channels[c].byteIndex;
        info.table[c] = channels[c].table;
    }
}

// Channels here are narrower than a byte, so extraction needs mask and shift, and a table widens
// the result. A format without alpha gets mask 0, shift and loss 31 and no table.
void Describe16(PixelFormatInfo& info)
{
    const u8* t1 = ExpansionTable1.data();
    const u8* t4 = ExpansionTable4.data();
    const u8* t5 = ExpansionTable5.data();
    const u8* t6 = ExpansionTable6.data();
    switch (info.format)
    {
    // In pixel 0x8410, red is (0x8410 & 0xF800) >> 11 = 16, which t5 widens to 131; green is
    // (0x8410 & 0x07E0) >> 5 = 32, which t6 widens to 129.
    case PixelFormats::R5G6B5:
        SetChannels(
            info,
            {{0xF800, 11, 3, 0, t5}, {0x07E0, 5, 2, 0, t6}, {0x001F, 0, 3, 0, t5}, {0, 31, 31, 0, nullptr}});
        break;
    case PixelFormats::X1R5G5B5:
        SetChannels(
            info,
            {{0x7C00, 10, 3, 0, t5}, {0x03E0, 5, 3, 0, t5}, {0x001F, 0, 3, 0, t5}, {0, 31, 31, 0, nullptr}});
        break;
    case PixelFormats::A1R5G5B5:
        SetChannels(
            info,
            {{0x7C00, 10, 3, 0, t5}, {0x03E0, 5, 3, 0, t5}, {0x001F, 0, 3, 0, t5}, {0x8000, 15, 7, 0, t1}});
        break;
    case PixelFormats::X4R4G4B4:
        SetChannels(
            info,
            {{0x0F00, 8, 4, 0, t4}, {0x00F0, 4, 4, 0, t4}, {0x000F, 0, 4, 0, t4}, {0, 31, 31, 0, nullptr}});
        break;
    case PixelFormats::A4R4G4B4:
        SetChannels(
            info,
            {{0x0F00, 8, 4, 0, t4}, {0x00F0, 4, 4, 0, t4}, {0x000F, 0, 4, 0, t4}, {0xF000, 12, 4, 0, t4}});
        break;
    default:
        break;
    }
}

void Describe24And32(PixelFormatInfo& info)
{
    // An X format and its A twin share one case; only the alpha mask tells them apart, being 0
    // when the byte is mere padding.
    const bool alpha = info.HasAlpha();
    switch (info.format)
    {
    case PixelFormats::R8G8B8:
        SetChannels(info, {{0xFF0000, 16, 0, 2, nullptr},
                           {0xFF00, 8, 0, 1, nullptr},
                           {0xFF, 0, 0, 0, nullptr},
                           {0, 24, 0, 0, nullptr}});
        break;
    case PixelFormats::B8G8R8:
        SetChannels(
            info,
            {{0, 0, 0, 0, nullptr}, {0, 8, 0, 1, nullptr}, {0, 16, 0, 2, nullptr}, {0, 24, 0, 0, nullptr}});
        break;
    // The byte index is shift / 8, counted from the low byte: red at shift 16 is byte 2.
    case PixelFormats::X8R8G8B8:
    case PixelFormats::A8R8G8B8:
        SetChannels(info, {{0x00FF0000, 16, 0, 2, nullptr},
                           {0x0000FF00, 8, 0, 1, nullptr},
                           {0x000000FF, 0, 0, 0, nullptr},
                           {alpha ? 0xFF000000u : 0u, 24, 0, 3, nullptr}});
        break;
    case PixelFormats::R8G8B8X8:
    case PixelFormats::R8G8B8A8:
        SetChannels(info, {{0xFF000000, 24, 0, 3, nullptr},
                           {0x00FF0000, 16, 0, 2, nullptr},
                           {0x0000FF00, 8, 0, 1, nullptr},
                           {alpha ? 0x000000FFu : 0u, 0, 0, 0, nullptr}});
        break;
    case PixelFormats::B8G8R8X8:
    case PixelFormats::B8G8R8A8:
        SetChannels(info, {{0x0000FF00, 8, 0, 1, nullptr},
                           {0x00FF0000, 16, 0, 2, nullptr},
                           {0xFF000000, 24, 0, 3, nullptr},
                           {alpha ? 0x000000FFu : 0u, 0, 0, 0, nullptr}});
        break;
    case PixelFormats::X8B8G8R8:
    case PixelFormats::A8B8G8R8:
        SetChannels(info, {{0x000000FF, 0, 0, 0, nullptr},
                           {0x0000FF00, 8, 0, 1, nullptr},
                           {0x00FF0000, 16, 0, 2, nullptr},
                           {alpha ? 0xFF000000u : 0u, 24, 0, 3, nullptr}});
        break;
    default:
        break;
    }
}

} // namespace

PixelFormatInfo DescribePixelFormat(PixelFormat format, const Color* palette, u32 paletteSize)
{
    PixelFormatInfo info;
    info.format = format;
    if (PixelFormats::IsIndexed(format))
    {
        // The pointer is stored as given, so the caller's colours must outlive the description. A
        // null palette forces the size to 0, whatever count was passed.
        info.palette = palette;
        info.paletteSize = palette != nullptr ? paletteSize : 0;
        return info;
    }
    // GetBits reads info.format, which is why the format is assigned before this point.
    if (info.GetBits() == 16)
        Describe16(info);
    else
        Describe24And32(info);
    return info;
}

} // namespace VARO
