/*
 * Shows one boolean preference as a check box and keeps the two in step. The toggle holds the
 * current state: its notifications lead to Apply, which turns that state into text and stores it
 * under the key. Create loads the stored value before it connects as observer, and Remember sets
 * the baseline that HasChanged and Revert use.
 */
#include "KIVLib/Widgets/PreferenceControlBool.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"
#include "KIVLib/Widgets/KIVControlMaking.h"

namespace VARO {

namespace {

constexpr float LabelOffset = 45.0f;

} // namespace

PreferenceControlBool::PreferenceControlBool(ControlManager* owner, const String& preferenceKey,
                                             const String& rowLabel, bool restartNeeded)
    : PreferenceControl(owner, restartNeeded), key(preferenceKey), label(rowLabel)
{
}

PreferenceControlBool::~PreferenceControlBool()
{
    // The toggle points at its parts without holding them, so it goes first.
    toggle = nullptr;
    labelText = nullptr;
    checkImage = nullptr;
}

void PreferenceControlBool::FinalRelease()
{
    // Disconnected before the base class releases its part, so that no toggle notification reaches
    // a row being torn down.
    if (toggle)
        ToggleControlObserver::Disconnect(toggle.Get());
    PreferenceControl::FinalRelease();
}

bool PreferenceControlBool::Create(Control* newParent)
{
    if (!OnCreate())
        return false;
    if (!KIVControlMaking::CreateToggleControl(GetManager(), this, Vector2(0.0f, 0.0f), label, LabelOffset,
                                                  toggle, checkImage, labelText))
        return false;
    ShowValueInForce();
    // Observed only now, so that building the row writes nothing.
    ToggleControlObserver::Connect(toggle.Get());
    // The row takes its size from the toggle, so the toggle has to be built first.
    if (!Control::Create(newParent, nullptr, Control::StyleShown,
                         Rect(Vector2(0.0f, 0.0f), toggle->GetSize()), 0, true))
        return false;
    SetTransparent(true);
    return true;
}

void PreferenceControlBool::ShowValueInForce()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String text;
    // With no stored value the toggle keeps its present state.
    if (!toggle || !preferences || !preferences->GetPreference(key, text))
        return;
    bool on = toggle->GetToggled();
    // An empty value counts as off.
    if (FromString(on, text) || text.IsEmpty())
        toggle->SetToggled(on);
}

void PreferenceControlBool::Revert()
{
    if (toggle)
        toggle->SetToggled(rememberedValue);
}

bool PreferenceControlBool::HasChanged()
{
    // Before the first Remember the comparison is with false.
    return toggle && toggle->GetToggled() != rememberedValue;
}

void PreferenceControlBool::Apply()
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    if (!toggle || !preferences)
        return;
    String text;
    ToString(toggle->GetToggled(), text);
    preferences->SetPreference(key, text);
}

void PreferenceControlBool::Remember()
{
    if (toggle)
        rememberedValue = toggle->GetToggled();
}

void PreferenceControlBool::Reset()
{
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        preferences->RemovePreference(key);
    ShowValueInForce();
}

void PreferenceControlBool::SetEnabled(bool enabled)
{
    if (!toggle)
        return;
    // Greyed out means an alpha of 0.25. It goes into the state pictures as well as the controls,
    // or the next state change would bring back the old opacity.
    const float opacity = enabled ? 1.0f : DisabledOpacity;
    // The box takes its colour from the toggle's state pictures whenever the state changes.
    for (u32 index = 0; index < toggle->GetStateDescriptionCount(); ++index)
        toggle->GetStateDescription(static_cast<int>(index))->color.a = opacity;
    SetOpacity(toggle.Get(), opacity);
    SetOpacity(checkImage.Get(), opacity);
    SetOpacity(labelText.Get(), opacity);
    toggle->SetEnable(enabled);
}

bool PreferenceControlBool::IsOn()
{
    // A ticked but greyed-out box counts as off, so rows that depend on this one are greyed out
    // with it.
    return toggle && toggle->GetToggled() && toggle->IsEffectivelyEnabled();
}

void PreferenceControlBool::OnToggledOn(ToggleControl*)
{
    // Apply reads the state from the toggle, so both notifications can share it.
    Apply();
}

void PreferenceControlBool::OnToggledOff(ToggleControl*)
{
    Apply();
}

void PreferenceControlBool::OnMouseClicked(const Vector2& point, int button)
{
    // Flipping through the toggle raises the same notifications as a click on the box, so the
    // preference is written here too.
    if (toggle && toggle->IsEffectivelyEnabled())
        toggle->SetToggled(!toggle->GetToggled());
    PreferenceControl::OnMouseClicked(point, button);
}

} // namespace VARO
