#pragma once

#include "Base/Bitmap/PixelFormatInfo.h"
#include "Base/Color.h"
#include "Base/Types.h"

namespace VARO {

struct PixelSource
{
    PixelFormatInfo info;
    // A colour made transparent when hasKey is set.
    Color key;
    bool hasKey = false;
    const u8* rows = nullptr;
    // Bytes from one row to the next; negative walks upwards in memory.
    s32 pitch = 0;
};

struct PixelTarget
{
    PixelFormatInfo info;
    u8* rows = nullptr;
    s32 pitch = 0;
};

// Converts height rows of width pixels; the result is not used.
using PixelConverter = bool (*)(u32 width, u32 height, const PixelSource& source, const PixelTarget& target);

// The conversion for the pair of bit depths, or null when there is none
// (nothing turns direct colour into palette indices).
PixelConverter SelectPixelConverter(const PixelFormatInfo& source, const PixelFormatInfo& target);

} // namespace VARO
