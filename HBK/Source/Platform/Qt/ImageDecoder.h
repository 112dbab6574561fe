#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// Decodes image files (PNG, JPEG, BMP and the other formats the platform
// reads) into 8-bit premultiplied pixels whose bytes are blue, green, red,
// alpha, rows top first and width × 4 bytes apart, in sRGB.
class ImageDecoder
{
public:
    enum Result
    {
        kDecoded,
        kNotAnImage,
        // The image is larger than allowed on a side; width and height tell its size.
        kTooLarge,
    };

    // Reads the size before any pixel, so an oversized image is refused
    // without being decoded.
    static Result Decode(const u8* bytes, u32 size, u32 maximumSide, u32& width, u32& height,
                         BasicArray<u8>& pixels);
};

} // namespace VARO
