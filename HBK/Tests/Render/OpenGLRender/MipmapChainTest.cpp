/*
 * Checks the smaller images a MipmapChain builds from a source image, using tiny images whose
 * averages can be worked out by hand. Each table row becomes a BitmapData, and every level of the
 * resulting chain is compared by size and exact bytes. The source is not one of the levels: they
 * count from 1, and a single pixel has none.
 */
#include "Render/OpenGLRender/MipmapChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace VARO;

namespace {

struct ExpectedLevel
{
    u32 width;
    u32 height;
    std::vector<u8> pixels;
};

// Copies the values in the machine's own byte order, two bytes each, so they can stand in the same
// byte vectors as the other cases.
std::vector<u8> Halves(std::vector<u16> values)
{
    std::vector<u8> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Odd sides and padded rows, which a power-of-two texture never shows: the
// last pixel of an odd side takes the extra row or column. Even sides take
// their own quicker way.
TEST(MipmapChain, OddSidesLoseNoPixelAndPaddedRowsAreSkipped)
{
    struct Case
    {
        const char* name;
        u32 width;
        u32 height;
        u32 rowBytes;
        u32 bytesPerPixel;
        MipmapChain::Component component;
        std::vector<u8> pixels;
        std::vector<ExpectedLevel> levels;
    };
    // Averages round to nearest: in three by three the first channel gives 5 / 9, so 1, the second
    // 4 / 9, so 0. Five by one splits into 10, 20 and 30, 40, 50, giving 15 and 40; the next level
    // averages those results, 27.5, and stores 28. The 99 is padding and must stay out of 100 / 4.
    // Half floats 1, 1 and 2 give 1.333, stored as 0x3D55.
    const Case cases[] = {
        {"three by three, two channels", 3, 3, 6, 2, MipmapChain::Component::kByte,
         {0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0},
         {{1, 1, {1, 0}}}},
        {"five by one", 5, 1, 5, 1, MipmapChain::Component::kByte, {10, 20, 30, 40, 50},
         {{2, 1, {15, 40}}, {1, 1, {28}}}},
        {"two by three", 2, 3, 2, 1, MipmapChain::Component::kByte, {1, 2, 3, 4, 5, 6}, {{1, 1, {4}}}},
        {"rows wider than the pixels", 2, 2, 3, 1, MipmapChain::Component::kByte, {10, 20, 99, 30, 40},
         {{1, 1, {25}}}},
        {"three half floats in a column", 1, 3, 2, 2, MipmapChain::Component::kHalfFloat,
         Halves({0x3C00, 0x3C00, 0x4000}), {{1, 1, Halves({0x3D55})}}},
        {"two by two half floats", 2, 2, 4, 2, MipmapChain::Component::kHalfFloat,
         Halves({0x3C00, 0x4000, 0x4200, 0x4400}), {{1, 1, Halves({0x4100})}}},
        {"one pixel", 1, 1, 4, 4, MipmapChain::Component::kByte, {1, 2, 3, 4}, {}},
    };
    for (const Case& test : cases)
    {
        std::vector<u8> pixels = test.pixels;
        BitmapData image;
        image.width = test.width;
        image.height = test.height;
        image.rowBytes = test.rowBytes;
        image.size = static_cast<u32>(pixels.size());
        image.pixels = pixels.data();
        const MipmapChain chain(image, test.bytesPerPixel, test.component);
        // The loop below indexes the expected levels by this count, so a mismatch has to end the
        // test here.
        ASSERT_EQ(chain.GetLevelCount(), test.levels.size()) << test.name;
        for (u32 level = 1; level <= chain.GetLevelCount(); ++level)
        {
            const BitmapData& made = chain.GetLevel(level);
            const ExpectedLevel& expected = test.levels[level - 1];
            EXPECT_EQ(made.width, expected.width) << test.name << " level " << level;
            EXPECT_EQ(made.height, expected.height) << test.name << " level " << level;
            EXPECT_EQ(std::vector<u8>(made.pixels, made.pixels + made.size), expected.pixels)
                << test.name << " level " << level;
        }
    }
}

} // namespace
