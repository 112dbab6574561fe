/*
 * Runs the two passes of a normals view: the scene's normals into a floating-point target, then
 * the derived effect's screen pass into the view's target. Both targets are made together in
 * Resize and dropped together.
 */
#include "Render/OpenGLRender/PostProcessingEffectNormalsView.h"

#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

bool PostProcessingEffectNormalsView::Initialize()
{
    return PostProcessingEffect::Initialize() && HasShaderFiles();
}

BasicArray<PostProcessingEffect::ShaderFile> PostProcessingEffectNormalsView::GetShaderFiles() const
{
    return {GetNormalsShaderFile(), ShaderFile{GetViewShaderFile(), false}};
}

bool PostProcessingEffectNormalsView::LoadShaders()
{
    // The view shader is loaded only after the normals shader and material, so Render's check of
    // HasViewShader covers those too.
    return LoadNormalsShader(normalsShader, normalsMaterial) && LoadViewShader();
}

void PostProcessingEffectNormalsView::Resize(const Vector2& viewSize, const Vector2& targetSize)
{
    if (!MakeSceneTarget(targetSize))
        return;
    MapQuad(viewSize, sceneTarget->GetStorageSize());
    normalsTarget = MakeTarget(targetSize, FloatTargetFormat);
    // Releases the scene target as well, so RedirectsScene turns false and the view draws its
    // scene directly.
    if (!normalsTarget)
        DropTargets("normals");
}

void PostProcessingEffectNormalsView::ReleaseRenderTargets()
{
    normalsTarget = nullptr;
    sceneTarget = nullptr;
}

void PostProcessingEffectNormalsView::Render(const Vector2&, RenderQueue* queue, Texture* target,
                                             const VARO::Render::Light*, const VARO::Render::Light*,
                                             const VARO::Render::Light*, const Matrix3D&, float, float, float,
                                             float)
{
    if (!RedirectsScene() || !target || !HasViewShader())
        return;
    // Must come before SetUpScreen, because the queue is drawn with the scene's own view and
    // projection.
    DrawNormalsPass(normalsTarget.Get(), normalsMaterial.Get(), queue);
    render->SetRenderTarget(target);
    const SavedScreen saved = SetUpScreen(target);
    DrawView(target);
    Restore(saved);
}

} // namespace VARO
