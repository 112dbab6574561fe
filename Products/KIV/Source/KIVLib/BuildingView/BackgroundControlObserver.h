#pragma once

#include "Base/RefPointer.h"
#include "UI/ControlObserver.h"

namespace VARO {

// Hands the keyboard focus on to the building view whenever the background
// gains it, so keys reach the view wherever the user clicked outside the
// interface's controls.
class BackgroundControlObserver : public ControlObserver
{
public:
    explicit BackgroundControlObserver(Control* buildingView) : view(buildingView) {}

    void OnKeyboardFocusGained(Control* control, bool byMouse, Control* previousFocus,
                               u32 modifiers) override;

private:
    RefPointer<Control> view;
};

} // namespace VARO
