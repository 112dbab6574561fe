#pragma once

#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// Encodes 8-bit pixels whose bytes are blue, green, red, alpha (rows top first, `bytesPerRow`
// apart) as an image file.
class ImageEncoder
{
public:
    // How the colours of the pixels stand to their alpha.
    enum class Alpha
    {
        Premultiplied, // colours already multiplied by alpha
        Straight,      // colours whole, whatever the alpha
    };

    // False, with `out` empty, when there are no pixels or the encoding fails.
    static bool EncodePNG(const u8* pixels, u32 width, u32 height, u32 bytesPerRow, BasicArray<u8>& out,
                          Alpha alpha = Alpha::Premultiplied);

    // Pixels drawn with ordinary blending onto a background of `red`, `green`, `blue` and alpha 0
    // hold that background in the share their alpha leaves; this takes it out again, leaving
    // straight colours. Fully transparent pixels keep the colour they have.
    static void SeparateFromBackground(u8* pixels, u32 width, u32 height, u32 bytesPerRow, u8 red, u8 green,
                                       u8 blue);
};

} // namespace VARO
