#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/Trigger.h"
#include "UI/ControlManagerAugmentation.h"
#include "UI/ControlManagerObserver.h"
#include "UI/TooltipAugmentation.h"
#include "UI/TooltipPresenter.h"

namespace VARO {

class Control;
class Preferences;

// Shows the tooltip of the control under the mouse. Attached to its control
// manager under "TooltipManager"; it parents the control that the control's
// "tooltip" augmentation hands out to the cursor layer, so that it draws
// above every window and dialog, and keeps it beside the mouse. The
// preference "SHOWTOOLTIPS" switches tooltips off and on at run time.
class TooltipManager : public ControlManagerAugmentation,
                       public ControlManagerObserver,
                       public Trigger,
                       public PreferencesObserver,
                       public TooltipPresenter
{
public:
    static constexpr const char* kName = "TooltipManager";

    // Attaches itself to the manager, which keeps it.
    explicit TooltipManager(ControlManager* owner);
    ~TooltipManager() override;

    void FinalRelease() override;

    // The manager of `control`'s control manager; null when it has none.
    static TooltipManager* Find(const Control* control);

    // Makes `tooltip` the current one and shows it (the mouse is over its control).
    void SetCurrent(TooltipAugmentation* tooltip);

    void UpdateTooltip() override;
    void ShowTooltip();
    void HideTooltip();
    void PositionTooltip();

    bool IsEnabled() const { return enabled; }
    Control* GetTooltipControl() const { return tooltip.Get(); }
    TooltipAugmentation* GetCurrent() const { return current.Get(); }

    // ControlManagerAugmentation.
    void OnAttached(ControlManager* owner) override;
    void OnDetached(ControlManager* owner) override;

    // ControlManagerObserver.
    void OnDisconnected(ControlManager* owner) override;
    void OnManagerMouseEnter(Control* control, const Vector2& localPoint) override;
    void OnManagerMouseLeave(Control* control, const Vector2& localPoint) override;
    void OnManagerMouseMoved(const Vector2& rootPosition) override;

    // PreferencesObserver.
    using ControlManagerObserver::OnConnect;
    using UpdateObserver::OnConnect;
    void OnConnect(Preferences* preferences) override;
    void OnPreferenceChanged(const String& key) override;

protected:
    // Trigger.
    void OnTriggered() override { ShowTooltip(); }

private:
    void ReadPreference();
    // Takes the shown control down and lets it go; the current tooltip stays.
    void DropTooltipControl();

    RefPointer<Control> tooltip;
    RefPointer<TooltipAugmentation> current;
    TooltipAugmentation::Parts parts;
    bool enabled = true;
};

} // namespace VARO
