#pragma once

#include <QByteArray>

class QImageReader;

namespace VARO {

// Names the format of a picture the reader is about to read, from its first bytes. Left to
// itself the reader asks every image-format plugin installed whether it reads the data (the
// vector-picture one brings a whole library with it), even for a format it reads itself; told
// the format it asks only the one that reads it. A picture it does not recognise is left to
// the reader's own detection.
class ImageReaderFormat
{
public:
    // The format's name as the reader spells it ("png", "bmp", "jpeg", "gif"), or empty.
    static QByteArray Recognize(const QByteArray& head);
    // Names the format to the reader when the head is of a format recognised.
    static void Choose(QImageReader& reader, const QByteArray& head);
    // Enough of a file's start for Recognize.
    static constexpr int kHeadSize = 8;
};

} // namespace VARO
