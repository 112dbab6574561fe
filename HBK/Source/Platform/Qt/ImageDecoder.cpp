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

bool IsEightBitColour(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_RGB32;
}

// Whether the reader writes every pixel of a picture it reads without failing. The PNG reader
// fails on any missing data; others (BMP's) may stop early and call a picture read, leaving the
// rest of it as it was.
bool WritesEveryPixel(QImageReader& reader)
{
    return reader.format() == "png";
}

// The picture, read into `pixels` when the reader declares an 8-bit colour picture of a size
// (the reader then fills the picture it is given), else into memory of its own. Null when it
// cannot be read.
QImage ReadInto(QImageReader& reader, const QSize& declared, BasicArray<u8>& pixels)
{
    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (declared.isValid() && !declared.isEmpty() && IsEightBitColour(format))
    {
        const std::size_t rowLength = static_cast<std::size_t>(declared.width()) * 4;
        const u32 bytes = static_cast<u32>(rowLength * static_cast<std::size_t>(declared.height()));
        // Clearing megabytes only for the reader to write over them costs the start time.
        if (WritesEveryPixel(reader))
            pixels.ResizeForOverwrite(bytes);
        else
            pixels.Resize(bytes);
        image = QImage(pixels.GetData(), declared.width(), declared.height(), static_cast<qsizetype>(rowLength), format);
    }
    if (!reader.read(&image))
        return QImage();
    return image;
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
    // The usual 8-bit picture is read straight into the pixels and premultiplied where it lies: a
    // picture of its own and a converted copy would be megabytes of fresh memory, each page of
    // it a fault.
    QImage image = ReadInto(reader, declared, pixels);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
    {
        pixels.Clear();
        return kNotAnImage;
    }
    width = static_cast<u32>(image.width());
    height = static_cast<u32>(image.height());
    // A reader that did not declare its size still must not hand over more.
    if (width > maximumSide || height > maximumSide)
    {
        pixels.Clear();
        return kTooLarge;
    }
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    // Premultiplied ARGB words lie in memory as blue, green, red, alpha on a
    // little-endian machine.
    const bool eightBitColour = IsEightBitColour(image.format());
    const std::size_t rowLength = static_cast<std::size_t>(width) * 4;
    if (eightBitColour && image.constBits() == pixels.GetData() && image.bytesPerLine() == static_cast<qsizetype>(rowLength))
    {
        for (u32 row = 0; row < height; ++row)
        {
            u8* line = pixels.GetData() + rowLength * row;
            PremultiplyRow(reinterpret_cast<const QRgb*>(line), width, line);
        }
        return kDecoded;
    }
    if (!eightBitColour)
    {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
        {
            pixels.Clear();
            return kNotAnImage;
        }
    }
    // Every row is written below.
    pixels.ResizeForOverwrite(static_cast<u32>(rowLength * height));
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
