/*
 * Rasterises a two-colour mask and packs it as a palette BMP. Write passes the raster from Indices
 * to Encode, which compresses the rows first because the headers must state the compressed size.
 * Header fields go through Put16 and Put32, which emit the low byte first whatever the host's byte
 * order.
 */
#include "SkinImages/MaskerBitmap.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPaletteEntries = 2;
constexpr uint32_t kRunLength8 = 1;
// A run's length is stored in one byte, so a 256-pixel row of a single index takes two runs, 255
// and 1.
constexpr int kLongestRun = 255;
constexpr int kPixelsPerMetre = 2835;

void Put16(QByteArray& out, uint32_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first: 0x00FFFFFF becomes the bytes FF FF FF 00.
void Put32(QByteArray& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Encoded runs only (no literal groups); each row ends with the end-of-line
// marker, the bitmap with the end-of-bitmap marker. Rows go bottom up.
QByteArray EncodeRows(const std::vector<uint8_t>& indices, int width, int height)
{
    QByteArray data;
    for (int row = height - 1; row >= 0; --row)
    {
        const uint8_t* line = indices.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        int column = 0;
        while (column < width)
        {
            const uint8_t value = line[column];
            // Starting at 1 keeps the count above zero, since a zero count introduces a marker
            // instead of a run. Runs also stop at the row's end, because each row is closed
            // separately.
            int run = 1;
            while (column + run < width && run < kLongestRun && line[column + run] == value)
                ++run;
            data.append(static_cast<char>(run));
            data.append(static_cast<char>(value));
            column += run;
        }
        data.append('\0');
        data.append('\0');
    }
    data.append('\0');
    data.append('\1');
    return data;
}

} // namespace

std::vector<uint8_t> MaskerBitmap::Indices()
{
    std::vector<uint8_t> indices(static_cast<size_t>(Width) * Height, 0);
    const QRect dial = DialArea();
    const double centreX = dial.x() + dial.width() / 2.0;
    const double centreY = dial.y() + dial.height() / 2.0;
    // The dial is 147 wide, so the radius is 72.5 and the disc stays just inside its square.
    const double radius = dial.width() / 2.0 - 1.0;
    for (int y = dial.top(); y <= dial.bottom(); ++y)
        for (int x = dial.left(); x <= dial.right(); ++x)
        {
            // Distances are measured from pixel centres. On the middle row, x = 0 gives dx = -73,
            // outside 72.5, while x = 1 gives -72 and is set.
            const double dx = x + 0.5 - centreX;
            const double dy = y + 0.5 - centreY;
            if (dx * dx + dy * dy <= radius * radius)
                indices[static_cast<size_t>(y) * Width + static_cast<size_t>(x)] = 1;
        }
    return indices;
}

// The raster must hold at least width times height entries, each 0 or 1 to match the two-entry
// palette.
QByteArray MaskerBitmap::Encode(const std::vector<uint8_t>& indices, int width, int height)
{
    const QByteArray rows = EncodeRows(indices, width, height);
    // 14 + 40 + 2 * 4 = 62 bytes come before the first run.
    const uint32_t dataOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteEntries * 4;
    const uint32_t fileSize = dataOffset + static_cast<uint32_t>(rows.size());

    QByteArray out;
    out.append('B');
    out.append('M');
    Put32(out, fileSize);
    Put32(out, 0);
    Put32(out, dataOffset);

    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height declares the rows bottom up, the order EncodeRows produces.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, kRunLength8);
    Put32(out, static_cast<uint32_t>(rows.size()));
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPaletteEntries);
    Put32(out, 0);

    // Index 0 black, index 1 white; blue, green, red, reserved.
    Put32(out, 0x00000000);
    Put32(out, 0x00FFFFFF);
    out.append(rows);
    return out;
}

bool MaskerBitmap::Write(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Encode(Indices(), Width, Height);
    // A short write returns before commit, so an existing file is not replaced by a partial one.
    return file.write(bytes) == bytes.size() && file.commit();
}
