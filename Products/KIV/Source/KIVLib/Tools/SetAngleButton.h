#pragma once

#include "KIVLib/Tools/HingeButton.h"

namespace VARO {

class DialControl;

// One of the angle panel's eight buttons: releasing it sets the dial to its angle, which
// turns the hinge by the difference.
class SetAngleButton : public HingeButton
{
public:
    SetAngleButton(ControlManager* owner, DialControl* targetDial, float radians);
    ~SetAngleButton() override;

    float GetAngle() const { return angle; }

    void OnMouseReleased(const Vector2& point, int button) override;

private:
    // Not counted: the hinge tool owns both.
    DialControl* dial;
    float angle;
};

} // namespace VARO
