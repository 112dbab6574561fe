/*
 * Ties an ambient sound to the background: once a folder's textures have loaded, the sound of the
 * same name is fetched and announced. A change of the sound preference repeats this for the
 * current folder without reloading textures. On release the preferences and the sound's observers
 * are let go before the base class.
 */
#include "KIVLib/BuildingView/KIVSkybox.h"

#include "Base/Preferences.h"
#include "KIVLib/Core/KIVResources.h"
#include "Resources/SimpleSound.h"

namespace VARO {

KIVSkybox::KIVSkybox(VARO::Render* renderer, RefPointer<Directory> folder) : Skybox(renderer, std::move(folder))
{
}

bool KIVSkybox::Initialize()
{
    if (!Skybox::Initialize())
        return false;
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    return true;
}

bool KIVSkybox::LoadTextures(BasicArray<RefPointer<Texture>>& textures, const String& folderName)
{
    if (!Skybox::LoadTextures(textures, folderName))
        return false;
    PlaySound(folderName);
    return true;
}

void KIVSkybox::PlaySound(const String& folderName)
{
    KIVResources* resources = KIVResources::Get();
    String name(folderName);
    name += ".mp3";
    // Without resources the sound becomes null, and observers are still notified, so they do not
    // keep the previous background's sound.
    sound = resources ? resources->LoadSound(name) : nullptr;
    SimpleSoundChangedNotifier::Notify(sound, true);
}

void KIVSkybox::OnPreferenceChanged(const String& key)
{
    if (key.EqualsNoCase(String("PLAYSOUND")))
        PlaySound(GetCurrentFolder());
}

void KIVSkybox::FinalRelease()
{
    PreferencesObserver::Disconnect();
    SimpleSoundChangedNotifier::DetachAllObservers();
    Skybox::FinalRelease();
}

} // namespace VARO
