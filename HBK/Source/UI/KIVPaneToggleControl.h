#pragma once

#include "UI/SlidingHideAugmentation.h"
#include "UI/SlidingHideAugmentationObserver.h"
#include "UI/ToggleControl.h"

namespace VARO {

class Command;

// The tab of a pane: a click runs the command that slides the pane, and the
// tab flips its toggled look only when a slide has finished.
class KIVPaneToggleControl : public ToggleControl, public SlidingHideAugmentationObserver
{
public:
    // The command is not owned; its owner keeps it for the tab's lifetime.
    KIVPaneToggleControl(ControlManager* owner, Command* clickCommand, SlidingHideAugmentation* augmentation);
    ~KIVPaneToggleControl() override;

    void FinalRelease() override;
    // Side false is the left-hand layout, true the right-hand one.
    using ToggleControl::Create;
    virtual bool Create(Control* newParent, Control* after, unsigned style, bool rightSide);
    virtual void Toggle();

    void OnMouseClicked(const Vector2& point, int button) override;
    void OnSlideFinished(Control* control) override;

private:
    Command* command;
};

} // namespace VARO
