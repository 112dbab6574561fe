/*
 * Tests a root-space point against a control's rectangle, and the manager's mouse control against
 * that control's subtree.
 */
#include "KIVLib/Palettes/PopUpPointer.h"

#include "UI/Control.h"
#include "UI/ControlManager.h"

namespace VARO::PopUpPointer {

bool IsInside(const Control& control, const Vector2& rootPosition)
{
    Vector2 local = rootPosition;
    control.ConvertPointFromRoot(local);
    const Vector2& extent = control.GetSize();
    return local.x >= 0.0f && local.y >= 0.0f && local.x < extent.x && local.y < extent.y;
}

bool IsHeldFromInside(const Control& control)
{
    ControlManager* manager = control.GetManager();
    Control* holder = manager ? manager->GetMouseControl() : nullptr;
    // Hovering alone gives false: the holder must have a button down or the manager a capture.
    return holder && (manager->IsMouseCaptured() || holder->GetPressedButtons() != 0) &&
           holder->IsDescendantOf(&control);
}

} // namespace VARO::PopUpPointer
