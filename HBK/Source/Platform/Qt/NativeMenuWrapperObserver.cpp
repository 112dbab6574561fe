/*
 * Passes a command's enabled, toggled and disconnect notices on to its menu item, and drops them
 * once `ForgetItem` has cleared the pointer.
 */
#include "Platform/Qt/NativeMenuWrapperObserver.h"

#include "Base/Command.h"
#include "Platform/Qt/NativeMenuItemWrapper.h"

namespace VARO {

void NativeMenuWrapperObserver::OnCommandEnabled(bool /*enabled*/)
{
    if (item)
        item->Validate();
}

void NativeMenuWrapperObserver::OnCommandToggled(bool toggled)
{
    if (item)
        item->OnCommandToggled(toggled);
}

void NativeMenuWrapperObserver::OnDisconnect(Command* /*command*/)
{
    if (item)
        item->OnCommandGone();
}

} // namespace VARO
