/*
 * Loads a texture through the control-kit services for the renderer behind the given control
 * manager; without those services the result is a null pointer.
 */
#include "KIVLib/Palettes/PaletteSkin.h"

#include "Base/String.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

RefPointer<Texture> LoadSkinPicture(const char* path, ControlManager* owner)
{
    ControlKitServices* services = ControlKitServices::Get();
    return RefPointer<Texture>(
        services ? services->LoadTexture(String(path), RenderControlManager::RenderOf(owner)) : nullptr);
}

} // namespace VARO
