#pragma once

#include "Base/Bitmap/PixelFormat.h"
#include "Base/Color.h"
#include "Base/Types.h"

namespace VARO {

// Describes pixels owned by the caller. `data` points at the top row; a
// negative pitch means the rows lie bottom-up in memory. Index rows pack
// pixels from the most significant bits of each byte.
struct Bitmap
{
    u32 width = 0;
    u32 height = 0;
    u32 reserved1 = 0;
    PixelFormat format = PixelFormats::None;
    u32 reserved2 = 0;
    s32 pitch = 0;
    u8* data = nullptr;
    // One entry per index for index formats, else null.
    Color* palette = nullptr;
};

} // namespace VARO
