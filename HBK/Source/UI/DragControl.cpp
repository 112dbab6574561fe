/*
 * Turns one mouse point of a drag into a new position or rectangle for the control. DragControl
 * limits the point and expresses the movement since the grab as position and size deltas;
 * ResizeByDrag applies them, enforces the minimum size and then adapts to what the control
 * accepted. The grab point is in the control's own coordinates, so it stays put when the origin
 * follows the mouse and must be advanced when the right or bottom edge does.
 */
#include "UI/DragControl.h"

#include "UI/Control.h"

#include <algorithm>

namespace VARO {

void DragControl(DragState& state, u32 code, const Vector2& mouse, Control* control)
{
    if (code == DragNothing || !control)
        return;
    const Vector2 position = control->GetPosition();
    Vector2 p = mouse;
    if (state.constrained)
    {
        // The bounds are in the parent's coordinates, so the point is shifted there, clamped and
        // shifted back.
        Vector2 q = p + position;
        // Bounds with max below min collapse to min, as std::clamp needs an ordered pair.
        q.x = std::clamp(q.x, state.bounds.min.x, std::max(state.bounds.min.x, state.bounds.max.x));
        q.y = std::clamp(q.y, state.bounds.min.y, std::max(state.bounds.min.y, state.bounds.max.y));
        p = q - position;
    }
    if (code == DragMove)
    {
        // At position (100, 50) with grab (10, 10), a mouse at (15, 12) moves the control to (105,
        // 52).
        if (state.positionAllowed)
            control->SetPosition(position + (p - state.grabPoint));
        return;
    }
    if (!state.sizeAllowed)
        return;
    const Vector2 g = state.grabPoint;
    switch (code)
    {
    case DragLeft:
        // A mouse 5 right of the grab gives -5 twice: the control moves right by 5 and narrows by
        // 5, so its right edge stays.
        ResizeByDrag(state, code, Vector2(g.x - p.x, 0.0f), Vector2(g.x - p.x, 0.0f), false, false, control);
        break;
    case DragTop:
        ResizeByDrag(state, code, Vector2(0.0f, g.y - p.y), Vector2(0.0f, g.y - p.y), false, false, control);
        break;
    case DragTopLeft:
        ResizeByDrag(state, code, g - p, g - p, false, false, control);
        break;
    case DragRight:
        ResizeByDrag(state, code, Vector2(0.0f, 0.0f), Vector2(p.x - g.x, 0.0f), true, false, control);
        break;
    case DragTopRight:
        ResizeByDrag(state, code, Vector2(0.0f, g.y - p.y), Vector2(p.x - g.x, g.y - p.y), true, false, control);
        break;
    case DragBottom:
        ResizeByDrag(state, code, Vector2(0.0f, 0.0f), Vector2(0.0f, p.y - g.y), false, true, control);
        break;
    case DragBottomLeft:
        ResizeByDrag(state, code, Vector2(g.x - p.x, 0.0f), Vector2(g.x - p.x, p.y - g.y), false, true, control);
        break;
    case DragBottomRight:
        ResizeByDrag(state, code, Vector2(0.0f, 0.0f), p - g, true, true, control);
        break;
    default:
        break;
    }
}

void ResizeByDrag(DragState& state, u32 code, const Vector2& positionDelta, const Vector2& sizeDelta,
                  bool keepGrabX, bool keepGrabY, Control* control)
{
    if (!control)
        return;
    const Vector2 position0 = control->GetPosition();
    const Vector2 size0 = control->GetSize();
    const Vector2 grab0 = state.grabPoint;
    Vector2 newPosition = position0 - positionDelta;
    Vector2 newSize = size0 + sizeDelta;
    if (newSize.x < state.minimumSize.x)
    {
        // Gives back the overshoot: x 200, width 100, left edge dragged 70 right, minimum 50
        // yields x 270 and width 30, corrected to 250 and 50, with the right edge still at 300.
        if (!keepGrabX)
            newPosition.x -= state.minimumSize.x - newSize.x;
        newSize.x = state.minimumSize.x;
    }
    if (newSize.y < state.minimumSize.y)
    {
        if (!keepGrabY)
            newPosition.y -= state.minimumSize.y - newSize.y;
        newSize.y = state.minimumSize.y;
    }
    // Keeps the grab's distance to the moving edge: 95 of 100 becomes 115 of 120.
    if (keepGrabX)
        state.grabPoint.x = newSize.x - (size0.x - grab0.x);
    if (keepGrabY)
        state.grabPoint.y = newSize.y - (size0.y - grab0.y);
    control->SetRect(Rect(newPosition, newSize));

    // The control may settle on another rectangle than asked for, so the result is read back and
    // the anchored edge and grab point are worked out again from the actual size.
    const Vector2 actualPosition = control->GetPosition();
    const Vector2 actualSize = control->GetSize();
    if (actualPosition == newPosition && actualSize == newSize)
        return;
    // Corner codes contain the bits of both edges, so two of these corrections can apply.
    if (code & DragLeft)
        newPosition.x = position0.x + size0.x - actualSize.x;
    if (code & DragTop)
        newPosition.y = position0.y + size0.y - actualSize.y;
    if (code & DragRight)
        state.grabPoint.x = grab0.x - size0.x + actualSize.x;
    if (code & DragBottom)
        state.grabPoint.y = grab0.y - size0.y + actualSize.y;
    control->SetPosition(newPosition);
}

} // namespace VARO
