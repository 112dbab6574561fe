#include "Render/OpenGLRender/PostProcessingEffectSSAO.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

constexpr u32 kColorTargetFormat = 0x40000420u;

} // namespace

bool PostProcessingEffectSSAO::Initialize()
{
    if (!PostProcessingEffect::Initialize() || !LoadShaders())
        return false;
    randomVectorTexture = LoadRandomVectorTexture();
    if (!randomVectorTexture)
        return false;
    SetRandomMapCoordinates();
    return true;
}

bool PostProcessingEffectSSAO::LoadShaders()
{
    occlusionShader = LoadShader(String("ssao.sh"), occlusionShader.Get(), false);
    if (!occlusionShader)
        return false;
    blurShader = LoadShader(String("blur.sh"), blurShader.Get(), false);
    if (!blurShader)
    {
        occlusionShader = nullptr;
        return false;
    }
    occlusionShader->SetInt(AString("ScreenMap"), 0, false);
    occlusionShader->SetInt(AString("RandomMap"), 1, false);
    occlusionShader->SetInt(AString("DepthMap"), 2, false);
    blurShader->SetInt(AString("ScreenMap"), 0, false);
    blurShader->SetInt(AString("SsaoMap"), 1, false);
    blurShader->SetInt(AString("DepthMap"), 2, false);
    return true;
}

void PostProcessingEffectSSAO::Resize(const Vector2& viewSize, const Vector2& targetSize)
{
    if (!MakeSceneTarget(targetSize))
        return;
    occlusionTarget = MakeTarget(targetSize, kColorTargetFormat);
    if (!occlusionTarget)
    {
        DropTargets("occlusion");
        return;
    }
    MapQuad(viewSize, occlusionTarget->GetStorageSize());
}

void PostProcessingEffectSSAO::ReleaseRenderTargets()
{
    occlusionTarget = nullptr;
    sceneTarget = nullptr;
}

void PostProcessingEffectSSAO::Render(const Vector2&, RenderQueue*, Texture* target,
                                      const VARO::Render::Light*, const VARO::Render::Light*,
                                      const VARO::Render::Light*, const Matrix3D&, float, float,
                                      float nearDistance, float farDistance)
{
    if (!RedirectsScene() || !target || !occlusionShader || !blurShader)
        return;
    Texture* depth = SceneDepthBuffer();
    render->SetDepthBuffer(target, depth);
    render->SetRenderTarget(occlusionTarget.Get());
    const SavedScreen saved = SetUpScreen(occlusionTarget.Get());
    const Vector2 targetSize = target->GetSize();
    SetDepthUniforms(occlusionShader.Get(), targetSize, nearDistance, farDistance);
    SetDepthUniforms(blurShader.Get(), targetSize, nearDistance, farDistance);
    DrawQuadPass(occlusionShader.Get(), {sceneTarget.Get(), randomVectorTexture.Get(), depth}, false);
    render->SetRenderTarget(target);
    DrawQuadPass(blurShader.Get(), {sceneTarget.Get(), occlusionTarget.Get(), depth}, false);
    Restore(saved);
}

String PostProcessingEffectSSAO::GetName() const
{
    return String("SSAO");
}

} // namespace VARO
