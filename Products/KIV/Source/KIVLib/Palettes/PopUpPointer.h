#pragma once

#include "Base/Geometry/Vector2.h"

namespace VARO {

class Control;

// Where the mouse stands for a pop-up that closes when the mouse leaves it.
namespace PopUpPointer {

// Whether a point of the window lies on the control (its far edges excluded).
bool IsInside(const Control& control, const Vector2& rootPosition);
// Whether the mouse is held, captured or with a button down, by the control or one inside it:
// a drag that left the pop-up keeps it open.
bool IsHeldFromInside(const Control& control);

} // namespace PopUpPointer

} // namespace VARO
