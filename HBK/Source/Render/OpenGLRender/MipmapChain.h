#pragma once

#include "Base/Types.h"
#include "Render/OpenGLRender/BitmapData.h"

#include <vector>

namespace VARO {

// The smaller levels of a texture image, each half the size of the one above
// (a side stops at 1) down to 1x1. A pixel is the rounded mean of the pixels it
// covers, alpha like any other component; where a side is odd the last pixel
// also takes the extra row or column, so no source pixel is dropped.
// Built on the CPU because drivers that build mipmaps themselves may first
// compile a shader for it, which costs more than the filter.
class MipmapChain
{
public:
    // How a pixel's components are stored; every component of a pixel alike.
    enum class Component
    {
        kByte,
        kHalfFloat,
        kFloat,
    };

    // The image must hold its rows; its bytes per pixel a multiple of the
    // component's size. A level's format is the image's.
    MipmapChain(const BitmapData& image, u32 bytesPerPixel, Component component);

    // The levels below the image: none for a 1x1 image.
    u32 GetLevelCount() const { return static_cast<u32>(levels.size()); }
    // Level 1 is half the image; rows are packed without padding.
    const BitmapData& GetLevel(u32 level) const { return levels[level - 1]; }

private:
    std::vector<u8> storage;
    std::vector<BitmapData> levels;
};

} // namespace VARO
