#pragma once

#include "Platform/Qt/NativeControlKeyboardFocusObserver.h"
#include "UI/ControlManagerObserver.h"

namespace VARO {

// Gives the keyboard focus back to the window's drawing view when the
// manager's focus leaves a native control for a drawn one or for none.
class ControlManagerNativeControlKeyboardFocusObserver : public NativeControlKeyboardFocusObserver,
                                                         public ControlManagerObserver
{
public:
    void OnManagerKeyboardFocusChanged(bool byMouse, Control* oldFocus, Control* newFocus,
                                       u32 modifiers) override;
    void FinalRelease() override;
};

} // namespace VARO
