/*
 * Ties an augmentation to one control at a time, keeping its own control pointer in step with the
 * entry in the control's map.
 */
#include "UI/ControlAugmentation.h"

#include "UI/Control.h"

namespace VARO {

ControlAugmentation::ControlAugmentation(const String& augmentationName) : name(augmentationName) {}

ControlAugmentation::~ControlAugmentation()
{
    Detach();
}

bool ControlAugmentation::Attach(Control* target)
{
    if (control == target)
        return true;
    Detach();
    if (!target || !target->AddAugmentation(name, this))
        return false;
    control = target;
    return true;
}

bool ControlAugmentation::Attach(Control* target, const String& newName)
{
    if (control == target)
        return true;
    if (!target || !target->AddAugmentation(newName, this))
        return false;
    // The new control already holds a reference here, so leaving the old one, still under the old
    // name, can't end this object.
    Detach();
    control = target;
    name = newName;
    return true;
}

void ControlAugmentation::Detach()
{
    if (!control)
        return;
    Control* old = control;
    control = nullptr;
    // The pointer is cleared and the name copied first, because the removal may destroy this
    // object and run Detach again.
    const String ownName = name;
    old->RemoveAugmentation(ownName);
}

} // namespace VARO
