#pragma once

namespace VARO {

// What shows tooltips (the control manager's tooltip manager): told when the
// tooltip it shows or prepares has changed.
class TooltipPresenter
{
public:
    virtual ~TooltipPresenter() = default;
    // Refreshes the shown tooltip control, or builds it again.
    virtual void UpdateTooltip() = 0;
};

} // namespace VARO
