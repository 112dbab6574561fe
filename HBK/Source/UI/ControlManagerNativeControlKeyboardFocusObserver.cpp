/*
 * Links the manager's focus notifications to the native side, acting on one kind of change only.
 */
#include "UI/ControlManagerNativeControlKeyboardFocusObserver.h"

#include "UI/Control.h"
#include "UI/ControlManager.h"

namespace VARO {

void ControlManagerNativeControlKeyboardFocusObserver::OnManagerKeyboardFocusChanged(bool /*byMouse*/,
                                                                                     Control* oldFocus,
                                                                                     Control* newFocus,
                                                                                     u32 /*modifiers*/)
{
    // A move between two native controls releases nothing, nor does a change that starts from a
    // drawn control or from no focus.
    if (oldFocus && oldFocus->IsNative() && (!newFocus || !newFocus->IsNative()))
        ReleaseNativeFocus();
}

void ControlManagerNativeControlKeyboardFocusObserver::FinalRelease()
{
    ControlManagerObserver::FinalRelease();
}

} // namespace VARO
