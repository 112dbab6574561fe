#include "KIVLib/Tools/SetAngleButton.h"

#include "UI/DialControl.h"

namespace VARO {

SetAngleButton::SetAngleButton(ControlManager* owner, DialControl* targetDial, float radians)
    : HingeButton(owner), dial(targetDial), angle(radians)
{
}

SetAngleButton::~SetAngleButton() = default;

void SetAngleButton::OnMouseReleased(const Vector2& point, int button)
{
    if (button == 0 && dial)
        dial->SetAngle(angle);
    // The button's own release still runs, so it does not stay drawn pressed.
    HingeButton::OnMouseReleased(point, button);
}

} // namespace VARO
