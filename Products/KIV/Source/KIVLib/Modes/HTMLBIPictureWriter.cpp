/*
 * Holds at most one picture in flight. Add first finishes the one before and reports that one's
 * result, so a failure shows up one call late, and the last picture reaches the disk only through
 * WriteAll.
 */
#include "KIVLib/Modes/HTMLBIPictureWriter.h"

#include "Platform/Qt/ImageEncoder.h"
#include "Storage/Directory.h"

namespace VARO {

HTMLBIPictureWriter::~HTMLBIPictureWriter()
{
    Discard();
}

bool HTMLBIPictureWriter::Add(const RefPointer<Directory>& into, const String& fileName,
                              std::unique_ptr<Picture> picture)
{
    // Must come before the folder and name are replaced, since the earlier picture is still to be
    // written under the old ones.
    const bool written = WriteAll();
    folder = into;
    name = fileName;
    encoding = std::async(std::launch::async, &HTMLBIPictureWriter::Encode, std::move(picture));
    return written;
}

bool HTMLBIPictureWriter::WriteAll()
{
    if (!encoding.valid())
        return true;
    // Taking the result empties the future, so a second call finds nothing pending and returns
    // true.
    const Encoded encoded = encoding.get();
    const RefPointer<Directory> target = folder;
    folder = nullptr;
    // Written beside an old picture and swapped in whole, so a failed write keeps it.
    return encoded.ok && target && target->ReplaceElementFile(name, encoded.png.GetData(), encoded.png.GetSize());
}

void HTMLBIPictureWriter::Discard()
{
    if (encoding.valid())
        encoding.get();
    folder = nullptr;
}

HTMLBIPictureWriter::Encoded HTMLBIPictureWriter::Encode(std::unique_ptr<Picture> picture)
{
    Encoded encoded;
    encoded.ok = ImageEncoder::EncodePNG(picture->pixels.GetData(), picture->width, picture->height,
                                         picture->width * 4, encoded.png, ImageEncoder::Alpha::Straight);
    return encoded;
}

} // namespace VARO
