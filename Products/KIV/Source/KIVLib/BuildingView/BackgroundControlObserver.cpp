/*
 * Passes the focus on with one SetFocus call; without a view the focus stays where it is.
 */
#include "KIVLib/BuildingView/BackgroundControlObserver.h"

#include "UI/Control.h"

namespace VARO {

void BackgroundControlObserver::OnKeyboardFocusGained(Control* /*control*/, bool /*byMouse*/,
                                                      Control* /*previousFocus*/, u32 /*modifiers*/)
{
    if (view)
        view->SetFocus(true);
}

} // namespace VARO
