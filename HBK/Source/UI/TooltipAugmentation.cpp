/*
 * Ties a tooltip supplier to a control and passes its changes to whichever presenter has claimed
 * it. Attach keeps a single tooltip per control, and Remove takes down a shown one before
 * detaching.
 */
#include "UI/TooltipAugmentation.h"

#include "UI/Control.h"
#include "UI/TooltipManager.h"
#include "UI/TooltipPresenter.h"

namespace VARO {

namespace {

const char* const TooltipName = "tooltip";

} // namespace

TooltipAugmentation::TooltipAugmentation() : ControlAugmentation(String(TooltipName)) {}

TooltipAugmentation::~TooltipAugmentation() = default;

bool TooltipAugmentation::Attach(Control* target)
{
    if (!target)
        return false;
    RefPointer<ControlAugmentation> existing;
    // Attaching the same object again must not detach it here first.
    if (target->GetAugmentation(String(TooltipName), existing) && existing.Get() != this)
        existing->Detach();
    if (!ControlAugmentation::Attach(target))
        return false;
    // The mouse is already inside, so no enter event would follow to start the tooltip.
    if (target->IsMouseInside())
    {
        if (TooltipManager* shower = TooltipManager::Find(target))
            shower->SetCurrent(this);
    }
    return true;
}

void TooltipAugmentation::Remove()
{
    // Held: the control's reference may be the last one.
    RefPointer<TooltipAugmentation> self(GetRefCount() > 0 ? this : nullptr);
    // Hiding comes before Detach and also clears the presenter pointer.
    if (auto* shower = dynamic_cast<TooltipManager*>(presenter); shower && shower->GetCurrent() == this)
        shower->HideTooltip();
    Detach();
}

void TooltipAugmentation::OnTooltipChanged()
{
    if (presenter)
        presenter->UpdateTooltip();
}

} // namespace VARO
