#pragma once

#include "Base/Bitmap/PixelFormat.h"
#include "Base/Color.h"
#include "Base/Types.h"

namespace VARO {

// What the pixel converters need to know of a format. Channels are indexed
// red, green, blue, alpha.
struct PixelFormatInfo
{
    enum Channel : u32
    {
        Red = 0,
        Green = 1,
        Blue = 2,
        Alpha = 3,
    };

    // The channel's byte within a stored 24- or 32-bit pixel.
    u8 byteIndex[4] = {};
    // The channel's lowest bit in the pixel word.
    u8 shift[4] = {};
    // Eight minus the channel's width; 31 for a channel the format lacks.
    u8 loss[4] = {};
    // Maps each packed value of a narrow channel to 0..255; null for none.
    const u8* table[4] = {};
    u32 mask[4] = {};
    // Index formats only. Entries past paletteSize read as opaque black.
    const Color* palette = nullptr;
    u32 paletteSize = 0;
    PixelFormat format = PixelFormats::None;

    u32 GetBits() const { return PixelFormats::BitsPerPixel(format); }
    bool HasAlpha() const { return PixelFormats::HasAlpha(format); }
};

// Any format not listed gives all zeros (with the format word kept).
PixelFormatInfo DescribePixelFormat(PixelFormat format, const Color* palette, u32 paletteSize);

} // namespace VARO
