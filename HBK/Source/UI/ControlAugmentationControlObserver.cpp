/*
 * Keeps the observer connection in step with the attachment: attach first, then move the
 * connection, so a refused attachment leaves the old one observed.
 */
#include "UI/ControlAugmentationControlObserver.h"

#include "UI/Control.h"

namespace VARO {

void ControlAugmentationControlObserver::FinalRelease()
{
    DisconnectAll();
    ControlAugmentation::Detach();
    Object::FinalRelease();
}

bool ControlAugmentationControlObserver::Attach(Control* target)
{
    return Attach(target, GetName());
}

bool ControlAugmentationControlObserver::Attach(Control* target, const String& newName)
{
    Control* previous = GetControl();
    if (!ControlAugmentation::Attach(target, newName))
        return false;
    // The base's Attach leaves the previous control through its own Detach, which knows nothing of
    // observing, so the old connection is dropped here.
    if (previous && previous != target)
        ControlObserver::Disconnect(previous);
    ControlObserver::Connect(target);
    return true;
}

void ControlAugmentationControlObserver::Detach()
{
    if (Control* current = GetControl())
        ControlObserver::Disconnect(current);
    ControlAugmentation::Detach();
}

void ControlAugmentationControlObserver::DisconnectAll()
{
    while (!GetSubjects().IsEmpty())
        ControlObserver::Disconnect(GetSubjects().GetLast());
}

} // namespace VARO
