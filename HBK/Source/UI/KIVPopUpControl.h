#pragma once

#include "Base/Geometry/Vector2.h"
#include "UI/StretchableControl.h"

namespace VARO {

// The application's pop-up panel: a stretchable frame from
// "Graphics/KIVgraphics01.png", hidden until it is brought up at a point.
class KIVPopUpControl : public StretchableControl
{
public:
    explicit KIVPopUpControl(ControlManager* owner) : StretchableControl(owner) {}

    // Creates the hidden panel under parent after insertAfter; false when the
    // skin cannot be loaded or the panel cannot be made.
    virtual bool CreateSkin(Control* parent, Control* insertAfter);
    // Shows the panel in front of its siblings with its top-left corner at
    // position, moved inside its parent.
    virtual void PopUp(const Vector2& position);
};

} // namespace VARO
