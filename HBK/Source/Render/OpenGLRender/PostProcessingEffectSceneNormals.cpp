#include "Render/OpenGLRender/PostProcessingEffectSceneNormals.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

constexpr u32 kFloatTargetFormat = 0x40000440u;

} // namespace

bool PostProcessingEffectSceneNormals::Initialize()
{
    return PostProcessingEffect::Initialize() && LoadShaders();
}

bool PostProcessingEffectSceneNormals::LoadShaders()
{
    if (!LoadNormalsShader(normalsShader, normalsMaterial))
        return false;
    screenTextureShader = LoadShader(String("RenderScreenSizedTexture.sh"), screenTextureShader.Get(), false);
    if (!screenTextureShader)
        return false;
    screenTextureShader->SetInt(AString("TexMap"), 0, false);
    return true;
}

void PostProcessingEffectSceneNormals::Resize(const Vector2& viewSize, const Vector2& targetSize)
{
    if (!MakeSceneTarget(targetSize))
        return;
    MapQuad(viewSize, sceneTarget->GetStorageSize());
    normalsTarget = MakeTarget(targetSize, kFloatTargetFormat);
    if (!normalsTarget)
        DropTargets("normals");
}

void PostProcessingEffectSceneNormals::ReleaseRenderTargets()
{
    normalsTarget = nullptr;
    sceneTarget = nullptr;
}

void PostProcessingEffectSceneNormals::Render(const Vector2&, RenderQueue* queue, Texture* target,
                                              const VARO::Render::Light*, const VARO::Render::Light*,
                                              const VARO::Render::Light*, const Matrix3D&, float, float,
                                              float, float)
{
    if (!RedirectsScene() || !target || !screenTextureShader)
        return;
    DrawNormalsPass(normalsTarget.Get(), normalsMaterial.Get(), queue);
    render->SetRenderTarget(target);
    const SavedScreen saved = SetUpScreen(target);
    DrawQuadPass(screenTextureShader.Get(), {normalsTarget.Get()}, true);
    Restore(saved);
}

String PostProcessingEffectSceneNormals::GetName() const
{
    return String("Scene normals");
}

} // namespace VARO
