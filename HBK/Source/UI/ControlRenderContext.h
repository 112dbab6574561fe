#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/Geometry/Vector2.h"

namespace VARO {

// What the drawing walk over the control tree hands each control. The walk
// keeps the geometry below; the renderer behind it extends the context.
struct ControlRenderContext
{
    ControlRenderContext() = default;
    ControlRenderContext(const ControlRenderContext&) = default;
    ControlRenderContext& operator=(const ControlRenderContext&) = default;
    virtual ~ControlRenderContext() = default;

    // From the current control's coordinates to the drawing target's.
    Vector2 offset;
    Vector2 scale{1.0f, 1.0f};
    // In target coordinates.
    Rect clip;
    // Of the control being drawn, in its own units.
    Vector2 controlSize;
};

} // namespace VARO
