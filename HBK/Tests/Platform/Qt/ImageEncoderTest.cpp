/*
 * Checks PNG encoding of raw pixel rows and the recovery of colours that were blended onto a known
 * background. Tests describe pixels as Pixel values, which Row lays out as bytes; EncodeAndDecode
 * then encodes them and reads the PNG back through Qt, and ExpectPixels compares the result. In
 * the background test SeparateFromBackground has to run on the row before it is encoded.
 */
#include "Platform/Qt/ImageEncoder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

using namespace VARO;

namespace {

struct Pixel
{
    u8 red = 0;
    u8 green = 0;
    u8 blue = 0;
    u8 alpha = 0;
};

// Formats a pixel for failure messages; to_string prints each channel as a number, where streaming
// a u8 would print a character.
std::string Describe(const Pixel& pixel)
{
    return "(" + std::to_string(pixel.red) + ", " + std::to_string(pixel.green) + ", " +
           std::to_string(pixel.blue) + ", " + std::to_string(pixel.alpha) + ")";
}

// One row of pixels in memory order: blue, green, red, alpha.
std::vector<u8> Row(const std::vector<Pixel>& pixels)
{
    std::vector<u8> bytes;
    // Swaps the order of Pixel's fields: {200, 50, 10, 255} becomes the bytes 10, 50, 200, 255.
    for (const Pixel& pixel : pixels)
        bytes.insert(bytes.end(), {pixel.blue, pixel.green, pixel.red, pixel.alpha});
    return bytes;
}

QImage EncodeAndDecode(const std::vector<u8>& row, ImageEncoder::Alpha alpha)
{
    BasicArray<u8> png;
    const u32 width = static_cast<u32>(row.size() / 4);
    // The picture is one row high with a stride of exactly width * 4. EXPECT is used because
    // ASSERT can't return from a function that has a result.
    EXPECT_TRUE(ImageEncoder::EncodePNG(row.data(), width, 1, width * 4, png, alpha));
    QImage decoded;
    EXPECT_TRUE(decoded.loadFromData(png.GetData(), static_cast<int>(png.GetSize()), "PNG"));
    return decoded.convertToFormat(QImage::Format_ARGB32);
}

void ExpectPixels(const QImage& decoded, const std::vector<Pixel>& expected)
{
    // Stops here on a wrong width, before the loop reads pixels outside the image.
    ASSERT_EQ(decoded.width(), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const QRgb seen = decoded.pixel(static_cast<int>(i), 0);
        const Pixel got{static_cast<u8>(qRed(seen)), static_cast<u8>(qGreen(seen)), static_cast<u8>(qBlue(seen)),
                        static_cast<u8>(qAlpha(seen))};
        const std::string message = "pixel " + std::to_string(i) + ": " + Describe(got) + ", expected " +
                                    Describe(expected[i]);
        // Colours may be off by one from integer rounding, but alpha must match exactly. The
        // subtraction is done in int, so it can go negative.
        EXPECT_LE(std::abs(got.red - expected[i].red), 1) << message;
        EXPECT_LE(std::abs(got.green - expected[i].green), 1) << message;
        EXPECT_LE(std::abs(got.blue - expected[i].blue), 1) << message;
        EXPECT_EQ(got.alpha, expected[i].alpha) << message;
    }
}

TEST(ImageEncoderTest, StraightPixelsAreWrittenAsTheyAre)
{
    // The last two pixels have alpha 0 and 1, where a trip through premultiplied form would lose
    // the colour: 204 at alpha 0 would come back as 0.
    const std::vector<Pixel> pixels = {
        {200, 50, 10, 255}, {100, 150, 250, 128}, {204, 204, 204, 0}, {30, 240, 90, 1}};
    ExpectPixels(EncodeAndDecode(Row(pixels), ImageEncoder::Alpha::Straight), pixels);
}

TEST(ImageEncoderTest, PremultipliedPixelsAreWrittenWithTheirWholeColours)
{
    const std::vector<Pixel> premultiplied = {{200, 50, 10, 255}, {50, 75, 125, 128}, {0, 0, 0, 0}};
    // Each colour is divided by its alpha: 50 * 255 / 128 is about 99.6, giving 100, and 75 * 255
    // / 128 is about 149.4, giving 149.
    const std::vector<Pixel> straight = {{200, 50, 10, 255}, {100, 149, 249, 128}, {0, 0, 0, 0}};
    ExpectPixels(EncodeAndDecode(Row(premultiplied), ImageEncoder::Alpha::Premultiplied), straight);
}

// A colour drawn with ordinary blending over light grey, alpha 0: the colour comes back whole and
// the alpha stays; untouched background stays light grey and transparent.
TEST(ImageEncoderTest, PixelsBlendedOntoABackgroundGetTheirOwnColoursBack)
{
    constexpr u8 kGrey = 204;
    auto blended = [](const Pixel& colour) {
        auto mix = [&colour](u8 channel) {
            // Adding 127 rounds to nearest. Red 184 at alpha 150 over 204 gives (27600 + 21420 +
            // 127) / 255 = 192; going back, 204 - 12 * 255 / 150 = 183.6, which rounds to 184.
            return static_cast<u8>((channel * colour.alpha + kGrey * (255 - colour.alpha) + 127) / 255);
        };
        return Pixel{mix(colour.red), mix(colour.green), mix(colour.blue), colour.alpha};
    };
    // Undoing the blend enlarges its rounding error by 255 / alpha. With 128 as the lowest alpha
    // above zero, an error of half a step stays below one, within what ExpectPixels allows.
    const std::vector<Pixel> drawn = {{184, 39, 0, 255}, {184, 39, 0, 150}, {20, 90, 250, 128},
                                      {255, 255, 255, 192}, {0, 0, 0, 200}, {kGrey, kGrey, kGrey, 0}};
    std::vector<Pixel> read;
    for (const Pixel& colour : drawn)
        read.push_back(blended(colour));
    std::vector<u8> row = Row(read);

    // Works in place: the same row is encoded next.
    ImageEncoder::SeparateFromBackground(row.data(), static_cast<u32>(drawn.size()), 1,
                                         static_cast<u32>(row.size()), kGrey, kGrey, kGrey);

    ExpectPixels(EncodeAndDecode(row, ImageEncoder::Alpha::Straight), drawn);
}

TEST(ImageEncoderTest, NothingIsWrittenWithoutPixels)
{
    const std::array<u8, 4> pixel = {1, 2, 3, 4};
    BasicArray<u8> png;
    EXPECT_FALSE(ImageEncoder::EncodePNG(nullptr, 1, 1, 4, png));
    EXPECT_FALSE(ImageEncoder::EncodePNG(pixel.data(), 0, 1, 4, png));
    // Two pixels need 8 bytes a row, so a stride of 4 is too short and must be refused.
    EXPECT_FALSE(ImageEncoder::EncodePNG(pixel.data(), 2, 1, 4, png));
    EXPECT_TRUE(png.IsEmpty());
}

} // namespace
