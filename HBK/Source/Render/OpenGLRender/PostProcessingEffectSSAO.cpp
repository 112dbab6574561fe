/*
 * Draws ambient occlusion as two full-screen quads. The first pass reads scene colour, random
 * vectors and depth and writes occlusionTarget; the second reads the scene, that result and depth
 * and writes the caller's target. Render does nothing until both shaders are loaded.
 */
#include "Render/OpenGLRender/PostProcessingEffectSSAO.h"

#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

namespace {

constexpr const char* kAmbientOcclusionShader = "ssao.sh";

} // namespace

bool PostProcessingEffectSSAO::LoadShaders()
{
    // The order of these names matches the texture list of the first pass in Render, so change
    // both together.
    return LoadOcclusionShaders(kAmbientOcclusionShader, {"ScreenMap", "RandomMap", "DepthMap"});
}

BasicArray<PostProcessingEffect::ShaderFile> PostProcessingEffectSSAO::GetShaderFiles() const
{
    return OcclusionShaderFiles(kAmbientOcclusionShader);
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
    // The occlusion texture is an input of the next pass. OpenGL leaves sampling a texture that is
    // also being drawn into undefined, so the target is switched first.
    render->SetRenderTarget(target);
    DrawQuadPass(blurShader.Get(), {sceneTarget.Get(), occlusionTarget.Get(), depth}, false);
    Restore(saved);
}

String PostProcessingEffectSSAO::GetName() const
{
    return String("SSAO");
}

} // namespace VARO
