#pragma once

#include "Base/Types.h"

namespace VARO {

// One setting of a display: its size in the desktop's units and its depth.
struct DisplayMode
{
    u32 width = 0;
    u32 height = 0;
    u32 bitsPerPixel = 0;

    bool operator==(const DisplayMode& other) const = default;
};

} // namespace VARO
