#pragma once

#include "UI/ButtonControl.h"

namespace VARO {

struct Rect;
class Texture;

// A button of the hinge tool's angle panel, cut from one picture atlas.
class HingeButton : public ButtonControl
{
public:
    using ButtonControl::ButtonControl;
    ~HingeButton() override;

    // Sized like the up picture; up, over and down show the three atlas areas.
    bool Create(Texture* atlas, const Rect& up, const Rect& over, const Rect& down, Control* parentControl,
                const Vector2& at);
    using ButtonControl::Create;
};

} // namespace VARO
