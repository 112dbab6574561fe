#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"

namespace VARO {

// What one drag keeps between its mouse events.
struct DragState
{
    // Where the drag began, in the control's coordinates; follows a dragged right or bottom edge.
    Vector2 grabPoint;
    Vector2 minimumSize;
    // The area, in the parent's coordinates, the mouse is held in while constrained.
    Rect bounds;
    bool sizeAllowed = false;
    bool positionAllowed = false;
    bool constrained = false;
};

} // namespace VARO
