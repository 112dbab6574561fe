#include "Platform/Qt/ImageEncoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <limits>

namespace VARO {

bool ImageEncoder::EncodePNG(const u8* pixels, u32 width, u32 height, u32 bytesPerRow, BasicArray<u8>& out)
{
    out.Clear();
    constexpr u32 kLargestSide = static_cast<u32>(std::numeric_limits<int>::max() / 4);
    if (pixels == nullptr || width == 0 || height == 0 || width > kLargestSide || height > kLargestSide ||
        bytesPerRow < width * 4)
        return false;
    // Little-endian ARGB words are blue, green, red, alpha in memory.
    const QImage image(pixels, static_cast<int>(width), static_cast<int>(height),
                       static_cast<qsizetype>(bytesPerRow), QImage::Format_ARGB32_Premultiplied);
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

} // namespace VARO
