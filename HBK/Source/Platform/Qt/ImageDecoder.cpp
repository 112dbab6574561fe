#include "Platform/Qt/ImageDecoder.h"

#include "Platform/Qt/ImageReaderFormat.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QRgb>

#include <cstring>

namespace VARO {

namespace {

void PremultiplyRow(const QRgb* source, u32 width, u8* target)
{
    for (u32 x = 0; x < width; ++x)
    {
        const QRgb pixel = qAlpha(source[x]) == 255 ? source[x] : qPremultiply(source[x]);
        std::memcpy(target + 4 * x, &pixel, 4);
    }
}

} // namespace

ImageDecoder::Result ImageDecoder::Decode(const u8* bytes, u32 size, u32 maximumSide, u32& width, u32& height,
                                          BasicArray<u8>& pixels)
{
    width = 0;
    height = 0;
    pixels.Clear();
    if (bytes == nullptr || size == 0)
        return kNotAnImage;
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    ImageReaderFormat::Choose(reader, data.left(ImageReaderFormat::kHeadSize));
    reader.setAutoTransform(false);
    const QSize declared = reader.size();
    if (declared.isValid() && (static_cast<u32>(declared.width()) > maximumSide ||
                               static_cast<u32>(declared.height()) > maximumSide))
    {
        width = static_cast<u32>(declared.width());
        height = static_cast<u32>(declared.height());
        return kTooLarge;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return kNotAnImage;
    width = static_cast<u32>(image.width());
    height = static_cast<u32>(image.height());
    // A reader that did not declare its size still must not hand over more.
    if (width > maximumSide || height > maximumSide)
        return kTooLarge;
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    // Premultiplied ARGB words lie in memory as blue, green, red, alpha on a
    // little-endian machine. The usual 8-bit pictures are premultiplied on their way into the
    // pixels: a converted copy of a large picture is megabytes of fresh memory, and each page
    // of it a fault.
    const bool eightBitColour =
        image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
    if (!eightBitColour)
    {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return kNotAnImage;
    }
    const std::size_t rowLength = static_cast<std::size_t>(width) * 4;
    pixels.Resize(static_cast<u32>(rowLength * height));
    for (u32 row = 0; row < height; ++row)
    {
        u8* target = pixels.GetData() + rowLength * row;
        const uchar* source = image.constScanLine(static_cast<int>(row));
        if (eightBitColour)
            PremultiplyRow(reinterpret_cast<const QRgb*>(source), width, target);
        else
            std::memcpy(target, source, rowLength);
    }
    return kDecoded;
}

} // namespace VARO
