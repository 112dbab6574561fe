/*
 * Keeps an observer connection to the attached control's parent beside the base's own connection.
 * ObserveParentOf moves it on attach, on detach and when the control gets a new parent.
 */
#include "UI/SpyOnThisAndParentAugmentation.h"

namespace VARO {

SpyOnThisAndParentAugmentation::SpyOnThisAndParentAugmentation(const String& augmentationName)
    : ControlAugmentationControlObserver(augmentationName)
{
}

bool SpyOnThisAndParentAugmentation::Attach(Control* target, const String& newName)
{
    if (!ControlAugmentationControlObserver::Attach(target, newName))
        return false;
    ObserveParentOf(target);
    return true;
}

void SpyOnThisAndParentAugmentation::Detach()
{
    ObserveParentOf(nullptr);
    ControlAugmentationControlObserver::Detach();
}

void SpyOnThisAndParentAugmentation::DisconnectAll()
{
    // Cleared so that a later ObserveParentOf does not take the dropped connection for a live one
    // and skip connecting.
    observedParent = nullptr;
    ControlAugmentationControlObserver::DisconnectAll();
}

void SpyOnThisAndParentAugmentation::OnParentChanged(Control* sender)
{
    // The parent is observed too, so its own move to another parent can arrive here and is
    // ignored.
    if (sender == GetControl())
        ObserveParentOf(sender);
}

void SpyOnThisAndParentAugmentation::ObserveParentOf(Control* target)
{
    Control* parent = target ? target->GetParent() : nullptr;
    if (parent == observedParent)
        return;
    // The control itself stays observed even when it was its own parent's spy.
    if (observedParent && observedParent != GetControl())
        ControlObserver::Disconnect(observedParent);
    observedParent = parent;
    if (parent)
        ControlObserver::Connect(parent);
}

} // namespace VARO
