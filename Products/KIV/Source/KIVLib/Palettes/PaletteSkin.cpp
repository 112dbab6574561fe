#include "KIVLib/Palettes/PaletteSkin.h"

#include "Base/String.h"
#include "Render/OpenGLRender/Texture.h"
#include "UI/ControlKitServices.h"
#include "UI/RenderControlManager.h"

namespace VARO {

Render* RenderOfManager(ControlManager* owner)
{
    auto* renderManager = dynamic_cast<RenderControlManager*>(owner);
    return renderManager ? renderManager->GetRender() : nullptr;
}

RefPointer<Texture> LoadSkinPicture(const char* path, ControlManager* owner)
{
    ControlKitServices* services = ControlKitServices::Get();
    return RefPointer<Texture>(services ? services->LoadTexture(String(path), RenderOfManager(owner))
                                        : nullptr);
}

} // namespace VARO
