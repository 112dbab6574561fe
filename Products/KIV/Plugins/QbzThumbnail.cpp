/*
 * Fetches the picture member of a container and hands its bytes on once the PNG signature and
 * header pass. Read limits the size before loading and sets png only after IsAcceptablePNG agrees;
 * image data behind the first 24 bytes is not examined.
 */
#include "Plugins/QbzThumbnail.h"

#include "Plugins/QbzModelFile.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"

#include <cstring>

namespace VARO {

namespace {

constexpr unsigned char PNGSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the header chunk's length (13) and type, then width and height.
constexpr u32 HeaderLengthOffset = 8;
constexpr u32 HeaderTypeOffset = 12;
constexpr u32 WidthOffset = 16;
constexpr u32 HeightOffset = 20;
constexpr u32 HeaderEnd = 24;

// PNG stores numbers with the highest byte first: 00 00 01 00 gives 256. Going through unsigned
// char keeps a byte of 0x80 or more from being sign-extended.
u32 ReadBigEndian32(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return (u32(b[0]) << 24) | (u32(b[1]) << 16) | (u32(b[2]) << 8) | u32(b[3]);
}

bool IsAcceptableSide(u32 side)
{
    return side >= 1 && side <= QbzThumbnail::MaximumSide;
}

} // namespace

bool QbzThumbnail::Read(const Path& file, AString& png)
{
    Path picture;
    if (!QbzModelFile(file).MemberPath(QbzModelFile::PictureMember, picture))
        return false;
    AString bytes;
    if (!QbzModelFile::ReadWhole(picture, MaximumBytes, bytes) || !IsAcceptablePNG(bytes))
        return false;
    png = bytes;
    return true;
}

bool QbzThumbnail::IsAcceptablePNG(const AString& bytes)
{
    // Comes first, because the checks below read up to byte HeaderEnd.
    if (bytes.GetLength() < HeaderEnd || bytes.GetLength() > MaximumBytes)
        return false;
    const char* data = bytes.GetData();
    if (std::memcmp(data, PNGSignature, sizeof PNGSignature) != 0)
        return false;
    if (ReadBigEndian32(data + HeaderLengthOffset) != 13 || std::memcmp(data + HeaderTypeOffset, "IHDR", 4) != 0)
        return false;
    return IsAcceptableSide(ReadBigEndian32(data + WidthOffset)) &&
           IsAcceptableSide(ReadBigEndian32(data + HeightOffset));
}

} // namespace VARO
