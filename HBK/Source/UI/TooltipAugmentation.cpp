#include "UI/TooltipAugmentation.h"

#include "UI/Control.h"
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
    if (target->GetAugmentation(String(TooltipName), existing) && existing.Get() != this)
        existing->Detach();
    return ControlAugmentation::Attach(target);
}

void TooltipAugmentation::OnTooltipChanged()
{
    if (presenter)
        presenter->UpdateTooltip();
}

} // namespace VARO
