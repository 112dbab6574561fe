#include "KIVLib/Widgets/PreferenceControlSlider.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "KIVLib/Widgets/KIVControlMaking.h"
#include "UI/ControlKitServices.h"

namespace VARO {

namespace {

constexpr u32 LabelFont = 3;
// Between the label and the slider while the row is as narrow as it gets.
constexpr float LabelGap = 12.0f;
// Packed anchor codes: x in bits 0 and 1, y in bits 4 and 5; 2 middle, 3 far edge.
constexpr u32 RightMiddle = 0x23;

} // namespace

PreferenceControlSlider::PreferenceControlSlider(ControlManager* owner, bool restartNeeded)
    : PreferenceControl(owner, restartNeeded)
{
}

PreferenceControlSlider::~PreferenceControlSlider()
{
    labelText = nullptr;
    slider = nullptr;
}

void PreferenceControlSlider::FinalRelease()
{
    if (slider)
        SliderControlObserver::Disconnect(slider.Get());
    PreferenceControl::FinalRelease();
}

bool PreferenceControlSlider::Create(Control* newParent, float minimum, float maximum, float step,
                                     int skinVariant, const String& key, const String& label)
{
    if (!OnCreate() || !Control::Create(newParent, nullptr, Control::StyleShown, Rect(), 0, true))
        return false;
    SetTransparent(true);

    labelText = Make<RenderControl>(GetManager());
    if (!labelText->OnCreate() || !labelText->Create(this, nullptr, Control::StyleShown, Rect(), 0, true))
        return false;
    labelText->SetText(label);
    labelText->SetFont(KIVControlMaking::ApplicationFont(LabelFont));
    labelText->ResizeToFitText(0);
    labelText->SetTransparent(true);

    slider = Make<KIVSliderControl>(GetManager(), minimum, maximum, step, minimum);
    if (!slider->CreateSkin((skinVariant & 1) != 0, key, this, nullptr))
        return false;
    WriteBackOutOfRangeValue();
    // Observed only after the key was bound, which may already have written the value back.
    SliderControlObserver::Connect(slider.Get());
    // The row is fitted round the label and the slider beside it before the slider is
    // anchored: anchored to the empty row it would stand left of the label.
    slider->SetPosition(Vector2(labelText->GetSize().x + LabelGap, 0.0f));
    FitToChildren(true, true, true, true);
    slider->SetPositionAnchors(RightMiddle, RightMiddle, 0.0f, 0.0f, this);
    return true;
}

void PreferenceControlSlider::WriteBackOutOfRangeValue()
{
    // Binding writes every value it changes, but a stored value beyond the end the slider
    // starts at leaves the slider where it is and so would stay stored as it was.
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    float stored = 0.0f;
    if (preferences && preferences->GetPreference(slider->GetPreferenceName(), text) &&
        FromString(stored, text) && stored != slider->GetValue())
        Apply();
}

void PreferenceControlSlider::Revert()
{
    if (slider)
        slider->SetValue(rememberedValue);
}

bool PreferenceControlSlider::HasChanged()
{
    return slider && slider->GetValue() != rememberedValue;
}

void PreferenceControlSlider::Apply()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (!slider || !preferences)
        return;
    String text;
    ToString(slider->GetValue(), text);
    preferences->SetPreference(slider->GetPreferenceName(), text);
}

void PreferenceControlSlider::Remember()
{
    if (slider)
        rememberedValue = slider->GetValue();
}

void PreferenceControlSlider::Reset()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (!slider || !preferences)
        return;
    preferences->RemovePreference(slider->GetPreferenceName());
    String text;
    float value = slider->GetValue();
    if (preferences->GetPreference(slider->GetPreferenceName(), text) && FromString(value, text))
        slider->SetValue(value);
}

void PreferenceControlSlider::SetEnabled(bool enabled)
{
    const float opacity = enabled ? 1.0f : DisabledOpacity;
    SetOpacity(labelText.Get(), opacity);
    SetOpacity(slider.Get(), opacity);
    if (slider)
        slider->SetEnable(enabled);
}

bool PreferenceControlSlider::IsOn()
{
    return slider && slider->IsEffectivelyEnabled();
}

void PreferenceControlSlider::OnValueChanged(SliderControl*, float, float)
{
    Apply();
}

} // namespace VARO
