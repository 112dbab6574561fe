#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// The description of a window. Positions and sizes are in points on the
// desktop, y downwards; `size` is the frame's, title bar included.
struct WindowStyle
{
    String title;
    Vector2 position;
    Vector2 size;
    // Ignored while both components are 0.
    Vector2 minimumSize;
    bool fullScreen = false;
    // A frame with title bar, close and minimise buttons.
    bool titled = true;
    // Only meaningful when titled.
    bool resizable = true;
    // 0: the display's current depth.
    u32 bitsPerPixel = 0;
    bool hidden = false;
};

} // namespace VARO
