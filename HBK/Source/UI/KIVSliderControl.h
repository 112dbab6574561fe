/*
 * Declares a slider that observes its two buttons and itself. CreateSkin must succeed before the
 * control is complete; until then the button getters can return null. Clicks and value changes
 * arrive through the observer overrides, which pass them on to the two virtual hooks.
 */
#pragma once

#include "Base/Geometry/Rect.h"
#include "Base/RefPointer.h"
#include "UI/ButtonControl.h"
#include "UI/ControlObserver.h"
#include "UI/SliderControl.h"
#include "UI/SliderControlObserver.h"

namespace VARO {

// The application's slider, from "Graphics/KIVgraphics01.png", with a
// decrease button left of the track and an increase button right of it.
class KIVSliderControl : public SliderControl, public ControlObserver, public SliderControlObserver
{
public:
    KIVSliderControl(ControlManager* owner, float minimum, float maximum, float step, float value);
    ~KIVSliderControl() override;

    void FinalRelease() override;
    // False when the parts or the skin cannot be made.
    virtual bool CreateSkin(bool alternateTrack, const String& preferenceName, Control* parent,
                            Control* insertAfter);
    // Receives clicks from both buttons and tells them apart by sender; other senders are ignored.
    virtual void OnButtonClicked(Control* sender, int button);
    virtual void OnSliderValueChanged(float newValue);

    using ControlObserver::OnDisabled;
    using ControlObserver::OnEnabled;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnMouseClicked(Control* control, const Vector2& point, int button) override;
    void OnValueChanged(SliderControl* slider, float newValue, float oldValue) override;
    using RenderControl::OnMouseClicked;

    ButtonControl* GetDecreaseButton() const { return decreaseButton.Get(); }
    ButtonControl* GetIncreaseButton() const { return increaseButton.Get(); }

private:
    RefPointer<ButtonControl> MakeButton(const Vector2 (&stateCorners)[ButtonControl::StateCount]);
    void UpdateButtons(float currentValue);
    void ShowTrack(const Rect& picture);

    RefPointer<ButtonControl> decreaseButton;
    RefPointer<ButtonControl> increaseButton;
    // Null until CreateSkin loads it. It is kept so that ShowTrack can set the track picture again
    // whenever the enabled state changes.
    RefPointer<Texture> skin;
    // Areas of the skin picture, in pixels, chosen once by CreateSkin from alternateTrack.
    Rect trackRect;
    Rect trackDisabledRect;
};

} // namespace VARO
