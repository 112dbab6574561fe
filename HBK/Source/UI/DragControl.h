#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Types.h"
#include "UI/DragState.h"

namespace VARO {

class Control;

// Which part of a control a drag holds; a corner is the sum of its edges.
enum DragCode : u32
{
    DragNothing = 0,
    DragMove = 1,
    DragLeft = 4,
    DragTop = 8,
    DragRight = 16,
    DragBottom = 32,
    DragTopLeft = DragTop | DragLeft,
    DragTopRight = DragTop | DragRight,
    DragBottomLeft = DragBottom | DragLeft,
    DragBottomRight = DragBottom | DragRight,
};

// One step of a drag: moves or resizes the control for the mouse point,
// given in the control's own coordinates.
void DragControl(DragState& state, u32 code, const Vector2& mouse, Control* control);

// Moves the control by -positionDelta and grows it by sizeDelta, keeping the
// edge opposite a dragged left or top edge in place.
void ResizeByDrag(DragState& state, u32 code, const Vector2& positionDelta, const Vector2& sizeDelta,
                  bool keepGrabX, bool keepGrabY, Control* control);

} // namespace VARO
