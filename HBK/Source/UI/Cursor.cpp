/*
 * Offers the cursor to its control manager and withdraws it, before final release too; without a
 * manager nothing happens.
 */
#include "UI/Cursor.h"

#include "UI/ControlManager.h"

namespace VARO {

void Cursor::FinalRelease()
{
    Deactivate();
    Object::FinalRelease();
}

void Cursor::Activate()
{
    if (ControlManager* manager = GetControlManager())
        manager->SetCursor(this);
}

void Cursor::Deactivate()
{
    if (ControlManager* manager = GetControlManager())
        manager->RemoveCursor(this);
}

} // namespace VARO
