#pragma once

#include <QImage>

#include <cstdint>
#include <cstdlib>

// Counts of the colours in pictures of the program's window: the building view's clear
// colour, the red of test models, and everything else (the floor grid, the interface).

namespace VARO {
namespace Testing {

// What a part of a picture of the program's window holds.
struct PictureCounts
{
    uint32_t total = 0;
    uint32_t clearColour = 0;
    uint32_t red = 0;
    // Neither the clear colour nor red: the floor grid.
    uint32_t other = 0;
};

// Counts the pixels of the picture's middle half, or of the whole picture.
inline PictureCounts Count(const QImage& picture, bool middleOnly)
{
    PictureCounts counts;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int left = middleOnly ? image.width() / 4 : 0;
    const int top = middleOnly ? image.height() / 4 : 0;
    const int right = middleOnly ? left + image.width() / 2 : image.width();
    const int bottom = middleOnly ? top + image.height() / 2 : image.height();
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            const int r = qRed(pixel);
            const int g = qGreen(pixel);
            const int b = qBlue(pixel);
            ++counts.total;
            // The view clears to (0.8, 0.8, 0.8).
            if (std::abs(r - 204) <= 2 && std::abs(g - 204) <= 2 && std::abs(b - 204) <= 2)
                ++counts.clearColour;
            else if (r > g + 40 && r > b + 40)
                ++counts.red;
            else
                ++counts.other;
        }
    }
    return counts;
}

struct Picture
{
    PictureCounts middle;
    PictureCounts whole;
};

inline Picture Measure(const QImage& picture)
{
    return Picture{Count(picture, true), Count(picture, false)};
}

} // namespace Testing
} // namespace VARO
