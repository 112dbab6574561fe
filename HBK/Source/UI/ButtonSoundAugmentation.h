#pragma once

#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Resources/SimpleSound.h"
#include "UI/ControlAugmentationControlObserver.h"

namespace VARO {

// Plays a short sound when its control is pressed with any mouse button,
// while the preference "PlaySound" is on.
class ButtonSoundAugmentation : public ControlAugmentationControlObserver, public PreferencesObserver
{
public:
    static constexpr u8 ClickVolume = 25;

    explicit ButtonSoundAugmentation(SimpleSound* sound);
    ~ButtonSoundAugmentation() override;

    void FinalRelease() override;
    // Also stops observing the preferences.
    void DisconnectAll() override;

    virtual void OnControlPressed(Control* sender);
    void OnPreferenceChanged(const String& key) override;
    void OnMousePressed(Control* sender, const Vector2& point, int button) override;

    bool GetPlaySound() const { return playSound; }
    SimpleSound* GetSound() const { return sound.Get(); }

private:
    // Keeps the value when the key has none or it is no boolean.
    void ReadPreference(const String& key);

    RefPointer<SimpleSound> sound;
    bool playSound = false;
};

} // namespace VARO
