#pragma once

#include "Base/Types.h"

namespace VARO {

// Pixels in memory: `pixels` points at the top row, rows lie `rowBytes` apart
// and `size` bytes are valid in all. `format` is a pixel format code.
struct BitmapData
{
    u32 width = 0;
    u32 height = 0;
    u32 depth = 1;
    u32 format = 0;
    u32 size = 0;
    u32 rowBytes = 0;
    u8* pixels = nullptr;
    u32 reserved = 0;
};

} // namespace VARO
