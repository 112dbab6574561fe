/*
 * Checks the conversion of pixel blocks between formats. Convert describes source and target, asks
 * SelectPixelConverter for a function that fits the pair and runs it on tightly packed rows;
 * Word32 and Word16 then read single pixels from the result. The tests cover channel order and
 * width, palette indices, the transparent key colour, dithering and the pairs that have no
 * converter.
 */
#include "Base/Bitmap/PixelConverter.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace VARO {
namespace {

// Converts one block of pixels; returns the target bytes.
std::vector<u8> Convert(PixelFormat sourceFormat, const std::vector<u8>& sourceBytes, u32 width, u32 height,
                        PixelFormat targetFormat, const Color* key = nullptr, const Color* palette = nullptr,
                        u32 paletteSize = 0)
{
    PixelSource source;
    source.info = DescribePixelFormat(sourceFormat, palette, paletteSize);
    source.rows = sourceBytes.data();
    // The row length comes from dividing the bytes by the height, so the height must not be 0 and
    // the rows must be equally long.
    source.pitch = static_cast<s32>(sourceBytes.size() / height);
    source.hasKey = key != nullptr;
    if (key != nullptr)
        source.key = *key;
    PixelTarget target;
    target.info = DescribePixelFormat(targetFormat, nullptr, 0);
    const u32 rowBytes = (width * PixelFormats::BitsPerPixel(targetFormat) + 7) / 8;
    std::vector<u8> out(static_cast<size_t>(rowBytes) * height, 0xEE);
    target.rows = out.data();
    target.pitch = static_cast<s32>(rowBytes);
    const PixelConverter convert = SelectPixelConverter(source.info, target.info);
    // If there is no converter the test is marked as failed, and the 0xEE fill is returned without
    // a call through a null pointer.
    EXPECT_NE(convert, nullptr);
    if (convert != nullptr)
        convert(width, height, source, target);
    return out;
}

u32 Word32(const std::vector<u8>& bytes, u32 index)
{
    const u8* p = bytes.data() + index * 4;
    // Puts the bytes together lowest first. The top byte is cast before its shift, as a value of
    // 0x80 or more would not fit a signed int after shifting by 24.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24);
}

u32 Word16(const std::vector<u8>& bytes, u32 index)
{
    return bytes[index * 2] | (bytes[index * 2 + 1] << 8);
}

TEST(PixelConverterTest, ChannelsWidenAndNarrow)
{
    EXPECT_EQ(Word32(Convert(PixelFormats::R5G6B5, {0xFF, 0xFF}, 1, 1, PixelFormats::X8R8G8B8), 0),
              0xFFFFFFFFu);
    // The bytes form 0x0421, which is 1 in each 5-bit channel. Widened to 8 bits, 1 of 31 becomes
    // 8 of 255.
    EXPECT_EQ(Convert(PixelFormats::X1R5G5B5, {0x21, 0x04}, 1, 1, PixelFormats::R8G8B8),
              (std::vector<u8>{8, 8, 8}));
    // R8G8B8 is stored B, G, R; B8G8R8 is stored R, G, B.
    EXPECT_EQ(Convert(PixelFormats::R8G8B8, {1, 2, 3}, 1, 1, PixelFormats::B8G8R8),
              (std::vector<u8>{3, 2, 1}));
    EXPECT_EQ(Word32(Convert(PixelFormats::R8G8B8, {1, 2, 3}, 1, 1, PixelFormats::A8B8G8R8), 0), 0xFF010203u);
    EXPECT_EQ(Convert(PixelFormats::A8R8G8B8, {1, 2, 3, 4}, 1, 1, PixelFormats::R8G8B8),
              (std::vector<u8>{1, 2, 3}));
    EXPECT_EQ(Word32(Convert(PixelFormats::A8R8G8B8, {1, 2, 3, 4}, 1, 1, PixelFormats::R8G8B8A8), 0),
              0x03020104u);
    // The source word is 0xF321. Alpha 15 becomes the single bit 1, and the 4-bit values 3, 2 and
    // 1 widen to 6, 4 and 2 in 5 bits.
    EXPECT_EQ(Word16(Convert(PixelFormats::A4R4G4B4, {0x21, 0xF3}, 1, 1, PixelFormats::A1R5G5B5), 0),
              0x8000u | (6u << 10) | (4u << 5) | 2u);
}

TEST(PixelConverterTest, IndicesRepackAndLookUp)
{
    EXPECT_EQ(Convert(PixelFormats::Index4, {0x12, 0x30}, 3, 1, PixelFormats::Index8),
              (std::vector<u8>{1, 2, 3}));
    // Indices are packed from the highest bit down: 0xA0 starts with 1, 0, 1, 0. In two bits each
    // that is 01 00 01 00, or 0x44; in four bits each it is 0x10, 0x10.
    EXPECT_EQ(Convert(PixelFormats::Index1, {0xA0}, 4, 1, PixelFormats::Index2), (std::vector<u8>{0x44}));
    EXPECT_EQ(Convert(PixelFormats::Index1, {0xA0}, 4, 1, PixelFormats::Index4),
              (std::vector<u8>{0x10, 0x10}));

    const Color palette[2] = {Color(0.0f, 0.0f, 1.0f, 1.0f), Color(1.0f, 0.5f, 0.0f, 0.5f)};
    const std::vector<u8> direct =
        Convert(PixelFormats::Index1, {0x40}, 2, 1, PixelFormats::A8R8G8B8, nullptr, palette, 2);
    EXPECT_EQ(Word32(direct, 0), 0xFF0000FFu);
    // The half values give 0x7F, since 0.5 * 255 = 127.5 is cut off and not rounded up.
    EXPECT_EQ(Word32(direct, 1), 0x7FFF7F00u);
    // Indices past a short palette read as opaque black.
    EXPECT_EQ(
        Word32(Convert(PixelFormats::Index8, {7}, 1, 1, PixelFormats::A8R8G8B8, nullptr, palette, 2), 0),
        0xFF000000u);
}

TEST(PixelConverterTest, KeyColourBecomesTransparent)
{
    const Color palette[2] = {Color(0.2f, 0.4f, 0.6f, 1.0f), Color(1.0f, 1.0f, 1.0f, 0.8f)};
    // This key differs from palette entry 0 slightly in red and fully in alpha, yet must match it:
    // 0.2005 and 0.2 both fall on the 8-bit value 51, and alpha does not count. The matching pixel
    // keeps its colour and loses only its alpha.
    const Color nearKey(0.2005f, 0.4f, 0.6f, 0.0f);
    const std::vector<u8> keyed =
        Convert(PixelFormats::Index8, {0, 1}, 2, 1, PixelFormats::A8R8G8B8, &nearKey, palette, 2);
    EXPECT_EQ(Word32(keyed, 0), 0x00336699u);
    EXPECT_EQ(Word32(keyed, 1), 0xCCFFFFFFu);

    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const std::vector<u8> pixels = {0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0x00};
    const std::vector<u8> out = Convert(PixelFormats::X8R8G8B8, pixels, 2, 1, PixelFormats::A8R8G8B8, &red);
    EXPECT_EQ(Word32(out, 0), 0x00FF0000u);
    EXPECT_EQ(Word32(out, 1), 0xFF00FF00u);
    // Same format: only the key pixel's alpha changes.
    const std::vector<u8> same = {0x00, 0x00, 0xFF, 0x80, 0x00, 0xFF, 0x00, 0x80};
    const std::vector<u8> cleared = Convert(PixelFormats::A8R8G8B8, same, 2, 1, PixelFormats::A8R8G8B8, &red);
    EXPECT_EQ(Word32(cleared, 0), 0x00FF0000u);
    EXPECT_EQ(Word32(cleared, 1), 0x8000FF00u);
    // Without alpha in the target the key is not used.
    EXPECT_EQ(Convert(PixelFormats::X8R8G8B8, pixels, 2, 1, PixelFormats::R8G8B8, &red),
              (std::vector<u8>{0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00}));
}

TEST(PixelConverterTest, DitheringIsSteadyAndRepeatable)
{
    const u32 width = 17;
    const u32 height = 6;
    std::vector<u8> grey(width * height * 3, 132);
    const std::vector<u8> first = Convert(PixelFormats::R8G8B8, grey, width, height, PixelFormats::R5G6B5);
    // A second run must give the same bytes, so the dither pattern may not depend on state left by
    // an earlier call.
    EXPECT_EQ(Convert(PixelFormats::R8G8B8, grey, width, height, PixelFormats::R5G6B5), first);
    std::set<u32> reds;
    std::set<u32> greens;
    for (u32 i = 0; i < width * height; ++i)
    {
        // In R5G6B5 red is the top five bits and green the middle six. The sets gather the
        // distinct levels, so red must show both neighbours and green just one.
        reds.insert(Word16(first, i) >> 11);
        greens.insert((Word16(first, i) >> 5) & 0x3F);
    }
    // 132 lies between the 5-bit steps 16 and 17 and on the 6-bit step 33.
    EXPECT_EQ(reds, (std::set<u32>{16, 17}));
    EXPECT_EQ(greens, (std::set<u32>{33}));
}

TEST(PixelConverterTest, DitheringKeepsAlphaTopBitsAndKeyPixels)
{
    const std::vector<u8> pixel = {0x10, 0x20, 0x30, 0xB7};
    const u32 converted = Word16(Convert(PixelFormats::A8R8G8B8, pixel, 1, 1, PixelFormats::A4R4G4B4), 0);
    // Alpha 0xB7 must keep its top four bits, 0xB. Dithering it could lift it to 0xC.
    EXPECT_EQ(converted >> 12, 0xBu);
    // The fourth byte of X8R8G8B8 is not alpha, so 0xB7 is ignored and the pixel comes out opaque.
    const u32 opaque = Word16(Convert(PixelFormats::X8R8G8B8, pixel, 1, 1, PixelFormats::A4R4G4B4), 0);
    EXPECT_EQ(opaque >> 12, 0xFu);

    const Color key(0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 1.0f);
    const u32 keyed = Word16(Convert(PixelFormats::A8R8G8B8, pixel, 1, 1, PixelFormats::A4R4G4B4, &key), 0);
    // The pixel equals the key, so its alpha is 0, and the colour is the plain top four bits of
    // 0x30, 0x20 and 0x10.
    EXPECT_EQ(keyed, (0x3u << 8) | (0x2u << 4) | 0x1u);
}

TEST(PixelConverterTest, NoConversionIntoPaletteIndices)
{
    const PixelFormatInfo direct = DescribePixelFormat(PixelFormats::R8G8B8, nullptr, 0);
    const PixelFormatInfo index = DescribePixelFormat(PixelFormats::Index8, nullptr, 0);
    EXPECT_EQ(SelectPixelConverter(direct, index), nullptr);
    EXPECT_EQ(SelectPixelConverter(DescribePixelFormat(PixelFormats::Index8, nullptr, 0),
                                   DescribePixelFormat(PixelFormats::Index4, nullptr, 0)),
              nullptr);
    // This pair goes the other way: Index2 is accepted as a target for Index1, but it has no
    // converter to direct colour.
    EXPECT_EQ(SelectPixelConverter(DescribePixelFormat(PixelFormats::Index2, nullptr, 0), direct), nullptr);
}

} // namespace
} // namespace VARO
