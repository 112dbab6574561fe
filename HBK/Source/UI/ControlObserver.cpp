/*
 * Connects an observer to a control once; a null or repeated control triggers no OnConnected.
 */
#include "UI/ControlObserver.h"

#include "UI/Control.h"

namespace VARO {

void ControlObserver::Connect(Control* control)
{
    if (!control || GetSubjects().Contains(control))
        return;
    ObserverN::Connect(control);
    OnConnected(control);
}

} // namespace VARO
