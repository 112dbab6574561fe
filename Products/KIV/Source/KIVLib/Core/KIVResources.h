#pragma once

#include "Base/Bitmap/DataStreamWithDataRef.h"
#include "Base/PreferencesObserver.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class Directory;
class Render;
class SimpleSound;
class Texture;

// Textures, sounds and PNG pictures from the application's resources; one instance, kept
// in the object registry. It follows "PLAYSOUND" from the moment it is made.
class KIVResources : public PreferencesObserver
{
public:
    // A thumbnail's pixels: 32 bits with alpha, blue first in memory.
    struct Surface
    {
        u32 width = 0;
        u32 height = 0;
        u32 bytesPerRow = 0;
        const u8* pixels = nullptr;
        // Colours whole rather than multiplied by their alpha.
        bool straightAlpha = false;
    };

    // Not counted: the registry holds the instance.
    static KIVResources* Get();

    KIVResources();
    // Also for an instance that never went through the registry's release.
    ~KIVResources() override;
    KIVResources(const KIVResources&) = delete;
    KIVResources& operator=(const KIVResources&) = delete;

    void OnConnect(Preferences* preferences) override;
    void OnPreferenceChanged(const String& key) override;

    // A texture from a path relative to `folder`, uncounted (the caller counts it); null
    // when it cannot be made.
    static RefPointer<Texture> LoadTextureFromDirectory(Directory* folder, const String& path, Render* render);
    // "Sound/" + name from the application's resources; null while sounds are off or when
    // the file cannot be played.
    RefPointer<SimpleSound> LoadSound(const String& name);
    // The surface as a PNG file in memory; null when it cannot be encoded.
    static RefPointer<DataStreamWithDataRef> EncodePNG(const Surface& surface);

private:
    void ReadPlaySound();

    bool playSound = false;
};

} // namespace VARO
