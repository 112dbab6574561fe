/*
 * Checks that image files held in memory decode to tightly packed rows of four-byte pixels, and
 * that a format is recognised from its first bytes. A typical test paints a QImage, turns it into
 * file bytes with Encode, hands them to the Decode helper and compares the size and pixels with
 * values Qt computes from the same image. The refusal test feeds in input that must yield no
 * pixels, and the plugin test runs in a child process so that its result doesn't depend on what
 * ran before it.
 */
#include "Platform/Qt/ImageDecoder.h"
#include "Platform/Qt/ImageReaderFormat.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

using namespace VARO;

namespace {

QByteArray Encode(const QImage& image, const char* format)
{
    // The buffer writes straight into this array, so the array holds the finished file once save
    // returns.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Adapts a QByteArray to the pointer and length the decoder takes. The pointer is only borrowed,
// so the array must outlive the call; a temporary passed as the argument does, as it lives to the
// end of the full expression.
ImageDecoder::Result Decode(const QByteArray& bytes, u32 limit, u32& width, u32& height, BasicArray<u8>& pixels)
{
    return ImageDecoder::Decode(reinterpret_cast<const u8*>(bytes.constData()), static_cast<u32>(bytes.size()), limit,
                                width, height, pixels);
}

TEST(ImageDecoderTest, PicturesDecodeToPremultipliedBlueGreenRedAlphaRowsTopFirst)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    // A new QImage has uninitialised memory, so the pixels not set below need this fill to be
    // defined.
    image.fill(QColor(0, 0, 0, 0));
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    // Alpha 51 is a fifth of 255, so full blue must come out as 255 * 51 / 255 = 51, which tells
    // premultiplied output from straight output (255).
    image.setPixelColor(2, 1, QColor(0, 0, 255, 51));
    for (const char* format : {"PNG", "BMP"})
    {
        u32 width = 0;
        u32 height = 0;
        BasicArray<u8> pixels;
        ASSERT_EQ(Decode(Encode(image, format), 1024, width, height, pixels), ImageDecoder::kDecoded) << format;
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(height, 2u);
        // Asserted rather than expected, because the indexing below would run past the end of a
        // shorter array.
        ASSERT_EQ(pixels.GetSize(), 3u * 2u * 4u);
        // The first pixel is opaque red at the top left: blue at byte 0 is 0 and red at byte 2 is
        // 255. A bottom-first or red-first result would fail here.
        EXPECT_EQ(pixels[0], 0) << format;
        EXPECT_EQ(pixels[2], 255) << format;
        EXPECT_EQ(pixels[3], 255) << format;
        // Only PNG keeps the alpha channel here.
        const u32 last = (1 * 3 + 2) * 4;
        if (std::string(format) == "PNG")
        {
            EXPECT_EQ(pixels[last + 0], 51) << "blue premultiplied by alpha 0.2";
            EXPECT_EQ(pixels[last + 3], 51);
        }
    }
}

TEST(ImageDecoderTest, EveryAlphaIsPremultipliedAsTheToolkitPremultipliesIt)
{
    // The column number drives the alpha: row 0 keeps its colour fixed, row 1 varies colour with
    // alpha, and row 2 runs alpha backwards, from opaque at column 0 to transparent at column 255.
    QImage image(256, 3, QImage::Format_ARGB32);
    for (int alpha = 0; alpha < 256; ++alpha)
    {
        image.setPixel(alpha, 0, qRgba(255, 128, 1, alpha));
        image.setPixel(alpha, 1, qRgba(alpha, 255 - alpha, 77, alpha));
        image.setPixel(alpha, 2, qRgba(3, 200, 254, 255 - alpha));
    }
    const QImage expected = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    u32 width = 0;
    u32 height = 0;
    BasicArray<u8> pixels;
    ASSERT_EQ(Decode(Encode(image, "PNG"), 1024, width, height, pixels), ImageDecoder::kDecoded);
    ASSERT_EQ(pixels.GetSize(), 256u * 3u * 4u);
    // Whole rows can be compared because 32-bit scan lines carry no padding, and on a
    // little-endian machine Qt's pixels lie in memory as blue, green, red, alpha.
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(pixels.GetData() + row * 256 * 4, expected.constScanLine(row), 256 * 4), 0) << row;

    // A picture without an alpha channel reads opaque.
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    // The array still holds the previous picture, so this also needs Decode to replace old
    // contents. The RGB32 conversion sets the fourth byte to 255, which the comparison then checks
    // as alpha.
    ASSERT_EQ(Decode(Encode(opaque, "PNG"), 1024, width, height, pixels), ImageDecoder::kDecoded);
    ASSERT_EQ(pixels.GetSize(), 256u * 3u * 4u);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(std::memcmp(pixels.GetData() + row * 256 * 4, opaque.constScanLine(row), 256 * 4), 0) << row;
}

// Every channel value at every alpha comes out as the toolkit premultiplies one pixel, both in
// the run of four pixels at a time and in the pixels a row leaves over.
TEST(ImageDecoderTest, EveryChannelValueAtEveryAlphaIsPremultipliedToTheBit)
{
    // Row a has alpha a; column k has channels k, 255 - k and 37 × k, and the 257th column is
    // left over after the runs of four.
    QImage image(257, 256, QImage::Format_ARGB32);
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int column = 0; column < 257; ++column)
        {
            // Column 256 wraps to k = 0 and so repeats the channels of column 0, but as the single
            // pixel after 64 runs of four. As 37 is odd, (37 * k) & 255 takes each value from 0 to
            // 255 once, in a scattered order.
            const int k = column & 255;
            image.setPixel(column, alpha, qRgba(k, 255 - k, (37 * k) & 255, alpha));
        }
    u32 width = 0;
    u32 height = 0;
    BasicArray<u8> pixels;
    ASSERT_EQ(Decode(Encode(image, "PNG"), 1024, width, height, pixels), ImageDecoder::kDecoded);
    ASSERT_EQ(pixels.GetSize(), 257u * 256u * 4u);
    int wrong = 0;
    for (int row = 0; row < 256; ++row)
        for (int column = 0; column < 257; ++column)
        {
            const QRgb expected = qPremultiply(image.pixel(column, row));
            QRgb decoded = 0;
            // Copying the four bytes gives a QRgb without relying on the alignment of the byte
            // array.
            std::memcpy(&decoded, pixels.GetData() + (row * 257 + column) * 4, 4);
            // The counter rises only on a mismatch, and only the first five are printed, so a
            // broken routine doesn't flood the log with up to 65,792 failures; the total is
            // checked at the end.
            if (decoded != expected && ++wrong <= 5)
                ADD_FAILURE() << "alpha " << row << ", column " << column << ": " << std::hex << decoded
                              << " instead of " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST(ImageDecoderTest, OversizedAndBrokenFilesAreRefused)
{
    u32 width = 0;
    u32 height = 0;
    BasicArray<u8> pixels;
    // One pixel wider than the limit of 1024, while the height is well inside it, so the width
    // alone must cause the refusal.
    QImage wide(1025, 10, QImage::Format_RGB32);
    wide.fill(Qt::white);
    EXPECT_EQ(Decode(Encode(wide, "PNG"), 1024, width, height, pixels), ImageDecoder::kTooLarge);
    // The size is reported even though the picture is refused.
    EXPECT_EQ(width, 1025u);
    EXPECT_TRUE(pixels.IsEmpty());

    QByteArray truncated = Encode(wide, "PNG");
    // A PNG has an 8-byte signature and then a 25-byte header chunk, 33 bytes in all, so 30 bytes
    // end inside that chunk's checksum. The limit is raised to 2048 so that the width can't be
    // what refuses it.
    truncated.truncate(30);
    EXPECT_EQ(Decode(truncated, 2048, width, height, pixels), ImageDecoder::kNotAnImage);
    EXPECT_EQ(Decode(QByteArray("plain text"), 1024, width, height, pixels), ImageDecoder::kNotAnImage);
    EXPECT_EQ(ImageDecoder::Decode(nullptr, 0, 1024, width, height, pixels), ImageDecoder::kNotAnImage);
    EXPECT_TRUE(pixels.IsEmpty());
}

// Whether the process has mapped any of the toolkit's image-format plugins.
bool ImageFormatPluginMapped()
{
    // Linux lists the process's mappings here, one per line with the path of the mapped file, so a
    // loaded plugin shows up by its directory.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/imageformats/") != std::string::npos)
            return true;
    return false;
}

TEST(ImageDecoderTest, PicturesTheToolkitReadsItselfLoadNoImageFormatPlugin)
{
    // Two pixels in each format, written out here: the toolkit's image writer would load every
    // plugin itself.
    const QByteArray png(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01"
        "\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63\xe0\x12\x91\x6b"
        "\x38\x91\x62\xf4\x1f\x00\x09\xc8\x03\x1a\x80\x9f\x63\x6b\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
        "\x60\x82",
        74);
    const QByteArray bmp(
        "\x42\x4d\x3e\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x01\x00"
        "\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x08\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x1e\x14\x0a\x32\x64\xc8\x00\x00",
        62);
    // A process of its own, which no other test has made load the plugins before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code carries the outcome: 2 when a picture failed to decode, 1 when both
    // decoded but a plugin was mapped, and 0 when both decoded without one. Only 0 passes.
    EXPECT_EXIT(
        {
            bool decoded = true;
            for (const QByteArray& picture : {png, bmp})
            {
                u32 width = 0;
                u32 height = 0;
                BasicArray<u8> pixels;
                decoded = decoded && Decode(picture, 64, width, height, pixels) == ImageDecoder::kDecoded && width == 2;
            }
            std::exit(!decoded ? 2 : ImageFormatPluginMapped() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ImageDecoderTest, FormatsAreRecognisedByTheirFirstBytes)
{
    const struct
    {
        QByteArray head;
        const char* format;
    } cases[] = {
        {QByteArray("\x89PNG\r\n\x1a\n", 8), "png"},
        {QByteArray("\xff\xd8\xff\xe0", 4), "jpeg"},
        {QByteArray("GIF89a"), "gif"},
        {QByteArray("GIF87a"), "gif"},
        {QByteArray("BM6\0\0\0", 6), "bmp"},
        {QByteArray("<svg xmlns"), ""},
        {QByteArray("\x89PN"), ""},
        {QByteArray(), ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(ImageReaderFormat::Recognize(entry.head), QByteArray(entry.format)) << entry.head.toHex().constData();
}

TEST(ImageDecoderTest, PicturesOfAPluginsFormatStillDecode)
{
    // Encode needs the JPEG writer, so without it there would be no input to decode.
    if (!QImageWriter::supportedImageFormats().contains("jpeg"))
        GTEST_SKIP() << "no JPEG plugin installed";
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    u32 width = 0;
    u32 height = 0;
    BasicArray<u8> pixels;
    ASSERT_EQ(Decode(Encode(image, "JPEG"), 64, width, height, pixels), ImageDecoder::kDecoded);
    EXPECT_EQ(width, 5u);
    EXPECT_EQ(height, 3u);
    // JPEG is lossy, so white is only required to stay close to 255.
    EXPECT_GT(pixels[0], 240);
}

} // namespace
