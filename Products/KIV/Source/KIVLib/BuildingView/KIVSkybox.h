#pragma once

#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Render/OpenGLRender/Skybox.h"
#include "Resources/SimpleSoundChangedNotifier.h"

namespace VARO {

class SimpleSound;

// The skybox with an ambient sound per background: background N plays "N.mp3" from the
// resources' sounds while "PLAYSOUND" is on, and every change is announced.
class KIVSkybox : public Skybox, public SimpleSoundChangedNotifier, public PreferencesObserver
{
public:
    KIVSkybox(VARO::Render* renderer, RefPointer<Directory> folder);

    bool Initialize() override;
    void OnPreferenceChanged(const String& key) override;
    void FinalRelease() override;

    RefPointer<SimpleSound> GetSound() const { return sound; }

protected:
    bool LoadTextures(BasicArray<RefPointer<Texture>>& textures, const String& folderName) override;

private:
    void PlaySound(const String& folderName);

    RefPointer<SimpleSound> sound;
};

} // namespace VARO
