#include "Render/OpenGLRender/PostProcessingEffectEdgeDetection.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

constexpr u32 kFloatTargetFormat = 0x40000440u;

} // namespace

bool PostProcessingEffectEdgeDetection::Initialize()
{
    return PostProcessingEffect::Initialize() && LoadShaders();
}

bool PostProcessingEffectEdgeDetection::LoadShaders()
{
    if (!LoadNormalsShader(normalsShader, normalsMaterial))
        return false;
    edgeShader = LoadShader(String("EdgeDetection.sh"), edgeShader.Get(), false);
    if (!edgeShader)
        return false;
    edgeShader->SetInt(AString("NormalMap"), 0, false);
    edgeShader->SetInt(AString("DepthMap"), 1, false);
    return true;
}

void PostProcessingEffectEdgeDetection::Resize(const Vector2& viewSize, const Vector2& targetSize)
{
    if (!MakeSceneTarget(targetSize))
        return;
    MapQuad(viewSize, sceneTarget->GetStorageSize());
    normalsTarget = MakeTarget(targetSize, kFloatTargetFormat);
    if (!normalsTarget)
        DropTargets("normals");
}

void PostProcessingEffectEdgeDetection::ReleaseRenderTargets()
{
    normalsTarget = nullptr;
    sceneTarget = nullptr;
}

void PostProcessingEffectEdgeDetection::Render(const Vector2&, RenderQueue* queue, Texture* target,
                                               const VARO::Render::Light*, const VARO::Render::Light*,
                                               const VARO::Render::Light*, const Matrix3D&, float, float,
                                               float, float)
{
    if (!RedirectsScene() || !target || !edgeShader)
        return;
    DrawNormalsPass(normalsTarget.Get(), normalsMaterial.Get(), queue);
    render->SetRenderTarget(target);
    const SavedScreen saved = SetUpScreen(target);
    const Vector2 targetSize = target->GetSize();
    // The shader divides by these itself.
    edgeShader->SetFloat(AString("pixelSizeX"), targetSize.x, false);
    edgeShader->SetFloat(AString("pixelSizeY"), targetSize.y, false);
    DrawQuadPass(edgeShader.Get(), {normalsTarget.Get(), SceneDepthBuffer()}, true);
    Restore(saved);
}

String PostProcessingEffectEdgeDetection::GetName() const
{
    return String("Edge detection");
}

} // namespace VARO
