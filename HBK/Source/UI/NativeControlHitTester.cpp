/*
 * Separates clicks on drawn controls from those on native ones, and stores each tested point, even
 * without a manager, so that ResignFocus can look up the control there.
 */
#include "UI/NativeControlHitTester.h"

#include "UI/Control.h"
#include "UI/ControlManager.h"

namespace VARO {

NativeControlHitTester::NativeControlHitTester(ControlManager* owner) : manager(owner) {}

bool NativeControlHitTester::HitTest(const Vector2& point)
{
    lastPoint = point;
    if (!manager)
        return false;
    const Control* control = manager->GetControlAt(point);
    return control && !control->IsNative();
}

bool NativeControlHitTester::ResignFocus()
{
    if (!manager)
        return true;
    return manager->SetKeyboardFocus(manager->GetControlAt(lastPoint), false, false);
}

} // namespace VARO
