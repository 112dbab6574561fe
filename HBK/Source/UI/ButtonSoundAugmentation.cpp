/*
 * Plays a click when the observed control is pressed and the sound preference allows it. The
 * constructor connects to the preferences and reads the first value; later changes arrive through
 * OnPreferenceChanged. FinalRelease and DisconnectAll both end that connection before the control
 * observer's own part runs.
 */
#include "UI/ButtonSoundAugmentation.h"

#include "Base/Preferences.h"
#include "Base/ValueText.h"

namespace VARO {

namespace {

const char* const SoundPreference = "PlaySound";

} // namespace

ButtonSoundAugmentation::ButtonSoundAugmentation(SimpleSound* clickSound)
    : ControlAugmentationControlObserver(String("bspa")), sound(clickSound)
{
    // Connected before the first read, so a change in between is not missed.
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    ReadPreference(String(SoundPreference));
}

ButtonSoundAugmentation::~ButtonSoundAugmentation() = default;

void ButtonSoundAugmentation::FinalRelease()
{
    PreferencesObserver::Disconnect();
    ControlAugmentationControlObserver::FinalRelease();
}

void ButtonSoundAugmentation::DisconnectAll()
{
    PreferencesObserver::Disconnect();
    ControlAugmentationControlObserver::DisconnectAll();
}

void ButtonSoundAugmentation::ReadPreference(const String& key)
{
    const RefPointer<Preferences> preferences = Preferences::Get();
    String value;
    // With no preferences or no stored value the flag keeps its initial false, so the button stays
    // silent.
    if (preferences && preferences->GetPreference(key, value))
        FromString(playSound, value);
}

void ButtonSoundAugmentation::OnPreferenceChanged(const String& key)
{
    // Preference keys compare without case.
    if (key.EqualsNoCase(String(SoundPreference)))
        ReadPreference(key);
}

void ButtonSoundAugmentation::OnMousePressed(Control* sender, const Vector2&, int)
{
    OnControlPressed(sender);
}

void ButtonSoundAugmentation::OnControlPressed(Control* sender)
{
    if (sender != GetControl() || !playSound || !sound)
        return;
    // Set on each press, because other holders of the sound may have changed its volume.
    sound->SetVolume(ClickVolume);
    sound->Play();
}

} // namespace VARO
