#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// Encodes 8-bit premultiplied pixels whose bytes are blue, green, red, alpha (rows top
// first, `bytesPerRow` apart) as an image file.
class ImageEncoder
{
public:
    // False, with `out` empty, when there are no pixels or the encoding fails.
    static bool EncodePNG(const u8* pixels, u32 width, u32 height, u32 bytesPerRow, BasicArray<u8>& out);
};

} // namespace VARO
