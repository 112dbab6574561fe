/*
 * Passes each tick on to the observers through the notifier.
 */
#include "Base/Updater.h"

namespace VARO {

void Updater::Update()
{
    Notify(&UpdateObserver::Update);
}

} // namespace VARO
