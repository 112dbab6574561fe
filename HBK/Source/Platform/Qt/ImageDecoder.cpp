#include "Platform/Qt/ImageDecoder.h"

#include "Platform/Qt/ImageReaderFormat.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QRgb>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VARO {

namespace {

#if defined(__SSE2__)
// Each pixel's alpha in all four 16-bit lanes of its channels.
__m128i SpreadAlpha(__m128i twoPixels)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(twoPixels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// qPremultiply's rounding on 16-bit lanes: (c × a + (c × a >> 8) + 0x80) >> 8, which stays
// below 65,536 for every channel and alpha.
__m128i PremultiplyLanes(__m128i channels, __m128i alpha)
{
    const __m128i product = _mm_mullo_epi16(channels, alpha);
    const __m128i rounded = _mm_add_epi16(_mm_add_epi16(product, _mm_srli_epi16(product, 8)), _mm_set1_epi16(0x80));
    return _mm_srli_epi16(rounded, 8);
}
#endif

// Premultiplies as qPremultiply does, to the bit; four pixels at a time where the processor
// has SSE2, which takes a good part off decoding the interface's pictures at start.
void PremultiplyRow(const QRgb* source, u32 width, u8* target)
{
    u32 x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= width; x += 4)
    {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
        const __m128i low = _mm_unpacklo_epi8(pixels, zero);
        const __m128i high = _mm_unpackhi_epi8(pixels, zero);
        const __m128i premultiplied =
            _mm_packus_epi16(PremultiplyLanes(low, SpreadAlpha(low)), PremultiplyLanes(high, SpreadAlpha(high)));
        // The alpha itself stays as it was.
        const __m128i result =
            _mm_or_si128(_mm_andnot_si128(alphaBytes, premultiplied), _mm_and_si128(alphaBytes, pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * x), result);
    }
#endif
    for (; x < width; ++x)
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
