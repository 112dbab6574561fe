#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "UI/ControlAugmentation.h"

namespace VARO {

class TooltipPresenter;

// Supplies the tooltip of its control, attached under the name "tooltip".
// What shows it (TooltipPresenter) asks for the tooltip control and to
// refresh it; `parts` are further controls kept alive while it shows.
class TooltipAugmentation : public ControlAugmentation
{
public:
    using Parts = BasicArray<RefPointer<Control>>;

    TooltipAugmentation();
    ~TooltipAugmentation() override;

    // Replaces a tooltip the control already has; false when that fails.
    // Shows at once when the mouse is over the control.
    bool Attach(Control* target);
    // Hides the tooltip when it is the one shown, then leaves the control.
    void Remove();

    // Milliseconds between the mouse entering the control and the tooltip showing.
    virtual u32 GetDelay() const { return 0; }
    virtual bool CreateTooltipControl(RefPointer<Control>& /*tooltip*/, Parts& /*parts*/) { return false; }
    virtual void ReleaseTooltipControl(Control* /*tooltip*/, Parts& /*parts*/) {}
    virtual bool UpdateTooltipControl(Control* /*tooltip*/, Parts& /*parts*/) { return false; }

    // Set while a presenter shows or prepares this tooltip; not counted.
    void SetPresenter(TooltipPresenter* newPresenter) { presenter = newPresenter; }
    TooltipPresenter* GetPresenter() const { return presenter; }
    // Asks the presenter, when there is one, to show the change.
    void OnTooltipChanged();

    // The control inside whose rectangle the tooltip stays; null: the main layer. Not counted.
    void SetBoundsControl(Control* bounds) { boundsControl = bounds; }
    Control* GetBoundsControl() const { return boundsControl; }

private:
    TooltipPresenter* presenter = nullptr;
    Control* boundsControl = nullptr;
};

} // namespace VARO
