/*
 * Builds a slider skin with a button on either side of the track and keeps both buttons in step
 * with the value. CreateSkin does the whole setup, and the slider then observes both buttons and
 * itself. A click on a button moves the value through Increase, and the change comes back through
 * OnValueChanged to UpdateButtons, which turns off the button that has reached its limit. Enabling
 * and disabling the slider also swap the track picture.
 */
#include "UI/KIVSliderControl.h"

#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

#include <cmath>

namespace VARO {

namespace {

constexpr int PrimaryButtonKIVSliderControl = 0;
const Vector2 ThumbSize(11, 15);
const Vector2 ButtonSize(17, 16);
// Corners in the skin picture, one per button state. They lie 19 pixels apart: a picture 17 wide
// and a gap of 2, so 175 is followed by 194.
const Vector2 IncreaseCorners[ButtonControl::StateCount] = {Vector2(175, 266), Vector2(194, 266),
                                                            Vector2(213, 266), Vector2(232, 266)};
const Vector2 DecreaseCorners[ButtonControl::StateCount] = {Vector2(99, 266), Vector2(118, 266),
                                                            Vector2(137, 266), Vector2(156, 266)};
// Anchor codes: x in bits 0 and 1, y in bits 4 and 5; 1 near, 2 middle, 3 far.
constexpr u32 LeftCentre = 0x21;
// 0x23 has 3 in the low bits, the far side in x, and 2 in bits 4 and 5, the middle in y.
constexpr u32 RightCentre = 0x23;

} // namespace

KIVSliderControl::KIVSliderControl(ControlManager* owner, float minimumValue, float maximumValue,
                                   float stepValue, float startValue)
    : SliderControl(owner, minimumValue, maximumValue, stepValue, startValue)
{
}

KIVSliderControl::~KIVSliderControl() = default;

// Ends the observing before the base class releases its own parts. The buttons are tested because
// CreateSkin can fail before they exist.
void KIVSliderControl::FinalRelease()
{
    SliderControlObserver::Disconnect(this);
    if (decreaseButton)
        ControlObserver::Disconnect(decreaseButton.Get());
    if (increaseButton)
        ControlObserver::Disconnect(increaseButton.Get());
    SliderControl::FinalRelease();
}

// Needs skin to be loaded already, since each state's picture refers to it. Returns null when the
// button cannot be created, and connects the observer only once the button is complete.
RefPointer<ButtonControl>
KIVSliderControl::MakeButton(const Vector2 (&stateCorners)[ButtonControl::StateCount])
{
    RefPointer<ButtonControl> button = Make<ButtonControl>(GetManager());
    if (!button->Create(this, nullptr, StyleVisible | StyleEnabled | StyleActive, Rect(ButtonSize), 0, true))
        return RefPointer<ButtonControl>();
    for (u32 stateIndex = 0; stateIndex < ButtonControl::StateCount; ++stateIndex)
    {
        // Starts from a copy of the button's own description, so that fields not set below keep
        // their values.
        ButtonControl::StateDescription description =
            *button->GetStateDescription(static_cast<int>(stateIndex));
        description.texture = skin;
        description.imageRect = Rect(stateCorners[stateIndex], ButtonSize);
        description.transparent = false;
        button->SetStateDescription(static_cast<int>(stateIndex), description);
    }
    ControlObserver::Connect(button.Get());
    return button;
}

bool KIVSliderControl::CreateSkin(bool alternateTrack, const String& name, Control* newParent,
                                  Control* insertAfter)
{
    if (!CreateParts(name))
        return false;
    if (!Control::Create(newParent, insertAfter, StyleVisible | StyleEnabled | StyleActive, Rect(), 0, true))
        return false;
    ControlKitServices* services = ControlKitServices::Get();
    auto* renderManager = dynamic_cast<RenderControlManager*>(GetManager());
    // The texture is loaded before SetImages and MakeButton, which both use it. Without services
    // or a texture the setup stops here with no buttons made.
    skin = services ? services->LoadTexture(String(ControlKitServices::SkinPicture),
                                            renderManager ? renderManager->GetRender() : nullptr)
                    : nullptr;
    if (!skin)
        return false;
    // Both pictures are kept because OnEnabled and OnDisabled switch between them later. The
    // disabled one lies 9 pixels higher in the skin, at 248 instead of 257.
    trackRect = alternateTrack ? Rect(Vector2(99, 257), 61, 7) : Rect(Vector2(169, 257), 60, 7);
    trackDisabledRect = alternateTrack ? Rect(Vector2(99, 248), 61, 7) : Rect(Vector2(169, 248), 61, 7);
    SetImages(skin.Get(), trackRect, Rect(Vector2(251, 267), ThumbSize), Rect(Vector2(264, 267), ThumbSize),
              Rect(Vector2(277, 267), ThumbSize), Rect(Vector2(251, 284), ThumbSize), 0.0f, nullptr, Rect(),
              Vector2(), Rect(), Vector2());
    increaseButton = MakeButton(IncreaseCorners);
    decreaseButton = MakeButton(DecreaseCorners);
    if (!increaseButton || !decreaseButton)
        return false;
    // The first code is the point on the button, the second the point on the track: the increase
    // button's left centre meets the track's right centre.
    increaseButton->SetPositionAnchors(LeftCentre, RightCentre, 0.0f, 0.0f, GetTrack());
    decreaseButton->SetPositionAnchors(RightCentre, LeftCentre, 0.0f, 0.0f, GetTrack());
    SliderControlObserver::Connect(this);
    // Sets the buttons for the starting value, which may already be at a limit, without waiting
    // for a change.
    UpdateButtons(GetValue());
    // The enable handler shows the track; a slider that is never disabled needs it now.
    ShowTrack(trackRect);
    ExpandToChildren(true, true, true, true);
    return true;
}

// Compares with a tolerance because stepped floats may miss a limit slightly. In a range of 0 to
// 10 at value 10, with a tolerance between 0 and 10, the increase button goes off and the decrease
// button stays on.
void KIVSliderControl::UpdateButtons(float currentValue)
{
    if (increaseButton)
        increaseButton->SetEnable(std::fabs(currentValue - GetMaximum()) >= ValueTolerance);
    if (decreaseButton)
        decreaseButton->SetEnable(std::fabs(currentValue - GetMinimum()) >= ValueTolerance);
}

void KIVSliderControl::ShowTrack(const Rect& picture)
{
    if (GetTrack() && skin)
        GetTrack()->SetImage(skin.Get(), &picture);
}

void KIVSliderControl::OnButtonClicked(Control* sender, int button)
{
    if (button != PrimaryButtonKIVSliderControl)
        return;
    if (sender == decreaseButton.Get())
        Increase(-1);
    else if (sender == increaseButton.Get())
        Increase(1);
}

void KIVSliderControl::OnSliderValueChanged(float newValue)
{
    UpdateButtons(newValue);
}

void KIVSliderControl::OnEnabled()
{
    UpdateButtons(GetValue());
    ShowTrack(trackRect);
    SliderControl::OnEnabled();
}

// Turns both buttons off whatever the value is; OnEnabled works out their state again from the
// current value.
void KIVSliderControl::OnDisabled()
{
    if (increaseButton)
        increaseButton->SetEnable(false);
    if (decreaseButton)
        decreaseButton->SetEnable(false);
    ShowTrack(trackDisabledRect);
    SliderControl::OnDisabled();
}

void KIVSliderControl::OnMouseClicked(Control* sender, const Vector2&, int button)
{
    OnButtonClicked(sender, button);
}

// The slider is its own observer, so the sender is compared with this before the buttons are
// updated.
void KIVSliderControl::OnValueChanged(SliderControl* slider, float newValue, float)
{
    if (slider == this)
        OnSliderValueChanged(newValue);
}

} // namespace VARO
