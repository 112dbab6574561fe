/*
 * Checks the terrain's two pictures. The height map is decoded by the program's own bitmap codec
 * into raw bytes, which are then tested for size, range and steepness. The texture is loaded
 * through Qt, and the step across its joined edges is measured against the step between two
 * neighbouring columns inside it.
 */
#include "Base/Bitmap/BMPBitmapCodec.h"
#include "Base/Bitmap/DataStream.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace VARO {
namespace {

const QString kTerrain = KIVMAKER_ASSETS "/Graphics/Terrain/";

// The height map as the terrain reads it: through the program's bitmap codec into an 8-bit
// picture with a palette, whose bytes are the heights.
struct HeightMap
{
    u32 width = 0;
    u32 height = 0;
    PixelFormat format = PixelFormats::None;
    std::vector<u8> samples;

    // Rows lie one after another without padding: at width 64, (3, 2) reads sample 131. There is
    // no range check, and samples must have been filled.
    int At(u32 x, u32 y) const { return samples[static_cast<std::size_t>(y) * width + x]; }
};

// False means the file could not be opened, its header gave no surface, or decoding failed. True
// does not promise samples, so callers must check their count before using them.
bool ReadHeightMap(HeightMap& map)
{
    QFile file(kTerrain + "HeightMap.bmp");
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    RefPointer<BMPBitmapCodec> codec = Make<BMPBitmapCodec>();
    codec->SetSource(DataStream::CreateCopy(bytes.constData(), static_cast<u32>(bytes.size())).Get());
    RefPointer<BitmapCodec::Header> header = codec->ReadHeader();
    // The order matters: each condition makes the next one, and the [0][0] below, valid to
    // evaluate.
    if (!header || header->surfaces.IsEmpty() || header->surfaces[0].IsEmpty())
        return false;
    const BitmapCodec::Surface& surface = header->surfaces[0][0];
    map.width = surface.width;
    map.height = surface.height;
    map.format = surface.format;
    // An unexpected format or size still returns true, with samples left empty, so that the test
    // can report the actual values. The upper limit also bounds the buffer allocated below.
    if (map.format != PixelFormats::Index8 || map.width < 2 || map.height < 2 || map.width > 1024 ||
        map.height > 1024)
        return true;
    map.samples.assign(static_cast<std::size_t>(map.width) * map.height, 0);
    // One entry for each value an 8-bit index can take.
    std::vector<Color> palette(256);
    Bitmap bitmap;
    bitmap.width = map.width;
    bitmap.height = map.height;
    bitmap.format = PixelFormats::Index8;
    // One byte per pixel, so the pitch equals the width and matches the indexing in At.
    bitmap.pitch = static_cast<s32>(map.width);
    bitmap.data = map.samples.data();
    bitmap.palette = palette.data();
    return codec->Decode(bitmap, nullptr);
}

TEST(TerrainSampleTest, TheHeightMapIsAnEightBitPaletteBitmapOfGentleHills)
{
    HeightMap map;
    ASSERT_TRUE(ReadHeightMap(map));
    EXPECT_EQ(map.format, PixelFormats::Index8);
    EXPECT_EQ(map.width, 64u);
    EXPECT_EQ(map.height, 64u);
    // Stops the test here if nothing was decoded, because the iterators below would otherwise be
    // dereferenced on an empty range.
    ASSERT_EQ(map.samples.size(), 64u * 64u);
    // Byte 127 is the ground plane; each step of the byte is 0.2 units, samples 0.65 apart.
    const auto [lowest, highest] = std::minmax_element(map.samples.begin(), map.samples.end());
    // The bytes must stay within 87 to 167, which at 0.2 units a step is 8 units either side of
    // the ground plane.
    EXPECT_GE(*lowest, 127 - 40);
    EXPECT_LE(*highest, 127 + 40);
    EXPECT_GE(*highest - *lowest, 15) << "hills, not a plain";
    int steepest = 0;
    for (u32 y = 0; y < map.height; ++y)
        for (u32 x = 0; x + 1 < map.width; ++x)
            steepest = std::max({steepest, std::abs(map.At(x + 1, y) - map.At(x, y)),
                                 y + 1 < map.height ? std::abs(map.At(x, y + 1) - map.At(x, y)) : 0});
    EXPECT_LE(steepest, 5) << "no slope steeper than about one in two";
}

// Column and row differences, averaged: how much neighbouring pixels differ.
double MeanStep(const QImage& image, int fromX, int fromY, int toX, int toY, bool columns)
{
    // With columns set, only fromX and toX count and the walk goes down the rows; otherwise only
    // fromY and toY count. Green alone stands for the pixel's brightness.
    double sum = 0;
    const int count = columns ? image.height() : image.width();
    for (int i = 0; i < count; ++i)
    {
        const QRgb a = columns ? image.pixel(fromX, i) : image.pixel(i, fromY);
        const QRgb b = columns ? image.pixel(toX, i) : image.pixel(i, toY);
        sum += std::abs(qGreen(a) - qGreen(b));
    }
    return sum / count;
}

// The terrain repeats its texture across itself: the picture's edges join.
TEST(TerrainSampleTest, TheTextureLoadsAndRepeatsWithoutASeam)
{
    const QImage texture(kTerrain + "Texture.png");
    ASSERT_FALSE(texture.isNull());
    EXPECT_LE(texture.width(), 1024);
    EXPECT_LE(texture.height(), 1024);
    const int right = texture.width() - 1;
    const int bottom = texture.height() - 1;
    // The step between columns 0 and 1 is the yardstick for both seams.
    const double inside = MeanStep(texture, 0, 0, 1, 1, true);
    // An inside step of 3 allows 7 across the seam; the added 1 leaves some room when the texture
    // is almost flat there.
    EXPECT_LE(MeanStep(texture, right, 0, 0, 0, true), 2 * inside + 1);
    EXPECT_LE(MeanStep(texture, 0, bottom, 0, 0, false), 2 * inside + 1);
}

} // namespace
} // namespace VARO
