/*
 * Matches a picture's first bytes against known signatures and fixes the reader to the format
 * found; with no match the reader is left untouched.
 */
#include "Platform/Qt/ImageReaderFormat.h"

#include <QImageReader>

namespace VARO {

QByteArray ImageReaderFormat::Recognize(const QByteArray& head)
{
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (head.startsWith("\xff\xd8\xff"))
        return QByteArrayLiteral("jpeg");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (head.startsWith("BM"))
        return QByteArrayLiteral("bmp");
    return QByteArray();
}

void ImageReaderFormat::Choose(QImageReader& reader, const QByteArray& head)
{
    const QByteArray format = Recognize(head);
    if (format.isEmpty())
        return;
    reader.setFormat(format);
    // Without this the reader could still go on to probe other formats by content.
    reader.setAutoDetectImageFormat(false);
}

} // namespace VARO
