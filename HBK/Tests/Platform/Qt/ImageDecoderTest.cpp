#include "Platform/Qt/ImageDecoder.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <string>

using namespace VARO;

namespace {

QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

ImageDecoder::Result Decode(const QByteArray& bytes, u32 limit, u32& width, u32& height, BasicArray<u8>& pixels)
{
    return ImageDecoder::Decode(reinterpret_cast<const u8*>(bytes.constData()), static_cast<u32>(bytes.size()), limit,
                                width, height, pixels);
}

TEST(ImageDecoderTest, PicturesDecodeToPremultipliedBlueGreenRedAlphaRowsTopFirst)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 0));
    image.setPixelColor(0, 0, QColor(255, 0, 0, 255));
    image.setPixelColor(2, 1, QColor(0, 0, 255, 51));
    for (const char* format : {"PNG", "BMP"})
    {
        u32 width = 0;
        u32 height = 0;
        BasicArray<u8> pixels;
        ASSERT_EQ(Decode(Encode(image, format), 1024, width, height, pixels), ImageDecoder::kDecoded) << format;
        EXPECT_EQ(width, 3u);
        EXPECT_EQ(height, 2u);
        ASSERT_EQ(pixels.GetSize(), 3u * 2u * 4u);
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

TEST(ImageDecoderTest, OversizedAndBrokenFilesAreRefused)
{
    u32 width = 0;
    u32 height = 0;
    BasicArray<u8> pixels;
    QImage wide(1025, 10, QImage::Format_RGB32);
    wide.fill(Qt::white);
    EXPECT_EQ(Decode(Encode(wide, "PNG"), 1024, width, height, pixels), ImageDecoder::kTooLarge);
    EXPECT_EQ(width, 1025u);
    EXPECT_TRUE(pixels.IsEmpty());

    QByteArray truncated = Encode(wide, "PNG");
    truncated.truncate(30);
    EXPECT_EQ(Decode(truncated, 2048, width, height, pixels), ImageDecoder::kNotAnImage);
    EXPECT_EQ(Decode(QByteArray("plain text"), 1024, width, height, pixels), ImageDecoder::kNotAnImage);
    EXPECT_EQ(ImageDecoder::Decode(nullptr, 0, 1024, width, height, pixels), ImageDecoder::kNotAnImage);
    EXPECT_TRUE(pixels.IsEmpty());
}

} // namespace
