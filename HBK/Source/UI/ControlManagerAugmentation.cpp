/*
 * Moves a named add-on between control managers, keeping its back pointer in step with the
 * manager's counted map entry.
 */
#include "UI/ControlManagerAugmentation.h"

#include "Base/RefPointer.h"
#include "UI/ControlManager.h"

namespace VARO {

ControlManagerAugmentation::ControlManagerAugmentation(const String& augmentationName)
    : name(augmentationName)
{
}

void ControlManagerAugmentation::FinalRelease()
{
    Detach();
    Object::FinalRelease();
}

bool ControlManagerAugmentation::Attach(ControlManager* target)
{
    if (manager == target)
        return manager != nullptr;
    // The old manager is left first, so a refused attach ends with no manager at all.
    Detach();
    if (!target || !target->AddAugmentation(this))
        return false;
    manager = target;
    OnAttached(target);
    return true;
}

void ControlManagerAugmentation::Detach()
{
    if (!manager)
        return;
    // The map's reference may be the last one; stay alive for OnDetached.
    RefPointer<ControlManagerAugmentation> self(GetRefCount() > 0 ? this : nullptr);
    ControlManager* old = manager;
    // Cleared before the removal, so a nested Detach returns at once.
    manager = nullptr;
    old->RemoveAugmentation(this);
    OnDetached(old);
}

} // namespace VARO
