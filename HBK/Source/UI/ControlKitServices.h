#pragma once

#include "Base/RefPointer.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class ButtonControl;
class Font;
class Render;
class SimpleSound;
class Texture;

// What the skinned controls ask of the application: its skin textures, its
// font table and its sounds. The application installs its implementation at start-up; tests
// install a fake.
class ControlKitServices
{
public:
    // The controls' sheet of frames, buttons and arrows, in the asset folder.
    static constexpr const char* SkinPicture = "Graphics/KIVgraphics01.png";

    virtual ~ControlKitServices() = default;

    // A 2D texture from a path relative to the asset folder, or null.
    virtual RefPointer<Texture> LoadTexture(const String& path, Render* render) = 0;
    // The application font of that index, or null.
    virtual Font* GetFont(u32 index) = 0;
    // A sound from a file name of the application's sound folder, or null;
    // the caller takes its own counted reference.
    virtual SimpleSound* LoadSound(const String& /*name*/) { return nullptr; }
    // Gives a button the application's click sound.
    virtual void AddButtonClickSound(ButtonControl* /*button*/) {}

    // Null while none is installed.
    static ControlKitServices* Get();
    // Not owned; must outlive its installation. Null removes it.
    static void Install(ControlKitServices* services);
};

} // namespace VARO
