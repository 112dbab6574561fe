/*
 * Draws the scene target into the view's target with one down-sampling pass. Resize makes the
 * scene target and maps the quad onto its used part; Render then needs that target, the loaded
 * shader and a destination, and does nothing if one is missing.
 */
#include "Render/OpenGLRender/PostProcessingEffectBlur.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

constexpr const char* kDownSamplingShader = "DownSamplingShader.sh";

} // namespace

bool PostProcessingEffectBlur::Initialize()
{
    // Missing shader files are noticed here, without compiling them.
    return PostProcessingEffect::Initialize() && HasShaderFiles();
}

BasicArray<PostProcessingEffect::ShaderFile> PostProcessingEffectBlur::GetShaderFiles() const
{
    return {ShaderFile{kDownSamplingShader, false}};
}

bool PostProcessingEffectBlur::LoadShaders()
{
    // Passing the current shader keeps it in use when a reload fails.
    downSamplingShader = LoadShader(String(kDownSamplingShader), downSamplingShader.Get(), false);
    if (!downSamplingShader)
        return false;
    // Unit 0 is the scene target, the only texture Render passes to DrawQuadPass.
    downSamplingShader->SetInt(AString("high_res_texture"), 0, false);
    return true;
}

void PostProcessingEffectBlur::Resize(const Vector2& viewSize, const Vector2& targetSize)
{
    if (MakeSceneTarget(targetSize))
        MapQuad(viewSize, sceneTarget->GetStorageSize());
}

void PostProcessingEffectBlur::Render(const Vector2&, RenderQueue*, Texture* target,
                                      const VARO::Render::Light*, const VARO::Render::Light*,
                                      const VARO::Render::Light*, const Matrix3D&, float, float, float, float)
{
    if (!RedirectsScene() || !target || !downSamplingShader)
        return;
    // Gives the view's target the scene's depth, so that later drawing there can be tested against
    // it; the quad itself is drawn without a depth test.
    render->SetDepthBuffer(target, SceneDepthBuffer());
    render->SetRenderTarget(target);
    const SavedScreen saved = SetUpScreen(target);
    const Vector2 targetSize = target->GetSize();
    downSamplingShader->SetFloat2(AString("high_res_size"), targetSize.x, targetSize.y, false);
    DrawQuadPass(downSamplingShader.Get(), {sceneTarget.Get()}, true);
    Restore(saved);
}

String PostProcessingEffectBlur::GetName() const
{
    return String("Blur");
}

} // namespace VARO
