#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

// "Graphics/General/masker.bmp": the hit masks of round controls as palette
// indices in a run-length encoded 8-bit BMP, the one form the program's mask
// reader accepts. The hinge dial's area is a disc of index 1 on index 0.
class MaskerBitmap
{
public:
    static constexpr int Width = 256;
    static constexpr int Height = 256;

    // Where the hinge dial's mask lies; its key point (70, 70) inside it is on the disc.
    static QRect DialArea() { return QRect(0, 105, 147, 147); }

    // Palette indices, rows from the top.
    static std::vector<uint8_t> Indices();
    // The whole file: headers, a two-entry palette and the encoded rows.
    static QByteArray Encode(const std::vector<uint8_t>& indices, int width, int height);
    static bool Write(const QString& path);
};
