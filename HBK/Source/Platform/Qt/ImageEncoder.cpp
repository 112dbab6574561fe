/*
 * Encodes blue, green, red, alpha pixels as PNG bytes and, as a separate step, takes a known
 * background out of blended pixels in place. The two share no state. SeparateFromBackground leaves
 * straight colours, so its result has to be encoded with Alpha::Straight; the default would read
 * them as premultiplied.
 */
#include "Platform/Qt/ImageEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <limits>

namespace VARO {

namespace {

// The colour that, drawn with `alpha` over `background`, gave `mixed`; all in 0..255.
u8 ColourBeforeBlending(u32 mixed, u32 background, u32 alpha)
{
    // Solves mixed × 255 = colour × alpha + background × (255 − alpha) for the colour. Mixed 150
    // over 100 at alpha 128 gives 38250 − 12700 = 25550, then (25550 + 64) / 128 = 200. The share
    // is signed because it can fall below 0, which the clamp catches.
    const int share = static_cast<int>(mixed * 255) - static_cast<int>(background * (255 - alpha));
    const int colour = (share + static_cast<int>(alpha / 2)) / static_cast<int>(alpha);
    return static_cast<u8>(std::clamp(colour, 0, 255));
}

} // namespace

bool ImageEncoder::EncodePNG(const u8* pixels, u32 width, u32 height, u32 bytesPerRow, BasicArray<u8>& out,
                             Alpha alpha)
{
    out.Clear();
    // Keeps width × 4 from wrapping and both sides within an int.
    constexpr u32 kLargestSide = static_cast<u32>(std::numeric_limits<int>::max() / 4);
    if (pixels == nullptr || width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        bytesPerRow < width * 4)
        return false;
    // Little-endian ARGB words are blue, green, red, alpha in memory.
    const QImage::Format format =
        alpha == Alpha::Straight ? QImage::Format_ARGB32 : QImage::Format_ARGB32_Premultiplied;
    // The image refers to the caller's pixels without copying them.
    const QImage image(pixels, static_cast<int>(width), static_cast<int>(height),
                       static_cast<qsizetype>(bytesPerRow), format);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return false;
    for (const char byte : encoded)
        out.Append(static_cast<u8>(byte));
    return true;
}

void ImageEncoder::SeparateFromBackground(u8* pixels, u32 width, u32 height, u32 bytesPerRow, u8 red, u8 green,
                                          u8 blue)
{
    if (pixels == nullptr || bytesPerRow < static_cast<u64>(width) * 4)
        return;
    for (u32 row = 0; row < height; ++row)
    {
        u8* pixel = pixels + static_cast<std::size_t>(row) * bytesPerRow;
        for (u32 column = 0; column < width; ++column, pixel += 4)
        {
            const u32 alpha = pixel[3];
            // Alpha 0 would divide by zero; at 255 no background is left in the colour.
            if (alpha == 0 || alpha == 255)
                continue;
            pixel[0] = ColourBeforeBlending(pixel[0], blue, alpha);
            pixel[1] = ColourBeforeBlending(pixel[1], green, alpha);
            pixel[2] = ColourBeforeBlending(pixel[2], red, alpha);
        }
    }
}

} // namespace VARO
