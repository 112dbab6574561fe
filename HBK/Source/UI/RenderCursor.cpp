/*
 * Hands a cursor control to its manager on activation, takes it back on deactivation, and
 * deactivates it before the base release.
 */
#include "UI/RenderCursor.h"

#include "UI/ControlManager.h"

namespace VARO {

void RenderCursor::FinalRelease()
{
    Deactivate();
    RenderControl::FinalRelease();
}

void RenderCursor::Activate()
{
    if (ControlManager* owner = GetManager())
        owner->SetCursor(this);
}

void RenderCursor::Deactivate()
{
    if (ControlManager* owner = GetManager())
        owner->RemoveCursor(this);
}

} // namespace VARO
