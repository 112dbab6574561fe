#pragma once

#include "Base/Notifier.h"
#include "UI/ButtonControl.h"
#include "UI/ToggleControlObserver.h"

namespace VARO {

// A button that stays in one of two positions. Descriptions 0 to 3 show the
// four states while off, 4 to 7 while on; a primary click flips the position
// and the toggle observers hear of it before the click observers.
class ToggleControl : public ButtonControl, public NotifierT<ToggleControl, ToggleControlObserver>
{
public:
    static constexpr u32 ToggleDescriptionCount = 8;

    explicit ToggleControl(ControlManager* manager);
    ~ToggleControl() override;

    void FinalRelease() override;
    bool OnCreate() override;
    void OnMouseClicked(const Vector2& point, int button) override;

    virtual bool GetToggled() const { return toggled; }
    // The same position again is silent.
    virtual void SetToggled(bool on);
    // While false, a click leaves a toggled control on; only code turns it off.
    virtual void SetAllowUntoggle(bool allow) { allowUntoggle = allow; }
    virtual bool GetAllowUntoggle() const { return allowUntoggle; }
    virtual void NotifyToggledOn();
    virtual void NotifyToggledOff();

    // Both notifier bases; the observer templates reach them by these names.
    using Control::AddObserver;
    using Control::RemoveObserver;
    using NotifierT<ToggleControl, ToggleControlObserver>::AddObserver;
    using NotifierT<ToggleControl, ToggleControlObserver>::RemoveObserver;

private:
    bool toggled = false;
    bool allowUntoggle = true;
};

} // namespace VARO
