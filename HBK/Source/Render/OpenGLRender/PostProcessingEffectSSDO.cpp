/*
 * Draws directional occlusion in three steps: the queue's normals into normalsTarget, then
 * occlusion from scene, random vectors, depth and normals into occlusionTarget, then a blur pass
 * that combines it with the scene in the caller's target. It adds the normals shader, material and
 * target to what the base class holds, and so extends loading, file listing and target handling to
 * cover them.
 */
#include "Render/OpenGLRender/PostProcessingEffectSSDO.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

#include <cmath>

namespace VARO {

namespace {

constexpr const char* kDirectionalOcclusionShader = "ssdo.sh";

// Without a light the uniform is still written, with a default Vector3, because a shader keeps its
// uniform values between draws and would otherwise go on using the direction of an earlier light.
void SetLightDirection(Shader* shader, const char* name, const VARO::Render::Light* light)
{
    const Vector3 direction = light ? light->direction : Vector3();
    shader->SetFloat3(AString(name), direction.x, direction.y, direction.z, false);
}

} // namespace

bool PostProcessingEffectSSDO::LoadShaders()
{
    if (!LoadNormalsShader(normalsShader, normalsMaterial))
        return false;
    return LoadOcclusionShaders(kDirectionalOcclusionShader,
                                {"ScreenMap", "RandomMap", "DepthMap", "NormalMap"});
}

BasicArray<PostProcessingEffect::ShaderFile> PostProcessingEffectSSDO::GetShaderFiles() const
{
    BasicArray<ShaderFile> files{GetNormalsShaderFile()};
    for (const ShaderFile& file : OcclusionShaderFiles(kDirectionalOcclusionShader))
        files.Append(file);
    return files;
}

const char* PostProcessingEffectSSDO::MakeExtraTargets(const Vector2& targetSize)
{
    normalsTarget = MakeTarget(targetSize, FloatTargetFormat);
    return normalsTarget ? nullptr : "normals";
}

// Clears the base class's scene and occlusion targets here as well as the normals. Shaders and the
// normals material stay loaded.
void PostProcessingEffectSSDO::ReleaseRenderTargets()
{
    sceneTarget = nullptr;
    normalsTarget = nullptr;
    occlusionTarget = nullptr;
}

void PostProcessingEffectSSDO::Render(const Vector2& viewSize, RenderQueue* queue, Texture* target,
                                      const VARO::Render::Light* light0, const VARO::Render::Light* light1,
                                      const VARO::Render::Light* light2, const Matrix3D& projection,
                                      float fieldOfView, float, float nearDistance, float farDistance)
{
    if (!RedirectsScene() || !target || !occlusionShader || !blurShader)
        return;
    // Must come before the occlusion pass, which samples normalsTarget as its fourth texture.
    DrawNormalsPass(normalsTarget.Get(), normalsMaterial.Get(), queue);
    Texture* depth = SceneDepthBuffer();
    render->SetDepthBuffer(target, depth);
    render->SetRenderTarget(occlusionTarget.Get());
    const SavedScreen saved = SetUpScreen(occlusionTarget.Get());
    const Vector2 targetSize = target->GetSize();
    Shader* occlusion = occlusionShader.Get();
    SetDepthUniforms(occlusion, targetSize, nearDistance, farDistance);
    SetLightDirection(occlusion, "light_vec0", light0);
    SetLightDirection(occlusion, "light_vec1", light1);
    SetLightDirection(occlusion, "light_vec2", light2);
    const Vector2 focal = InverseFocalLength(fieldOfView, viewSize);
    occlusion->SetFloat2(AString("invFocalLen"), focal.x, focal.y, false);
    occlusion->SetMatrix(AString("proj_matrix"), projection, false, false);
    SetDepthUniforms(blurShader.Get(), targetSize, nearDistance, farDistance);
    DrawQuadPass(occlusion, {sceneTarget.Get(), randomVectorTexture.Get(), depth, normalsTarget.Get()},
                 false);
    render->SetRenderTarget(target);
    DrawQuadPass(blurShader.Get(), {sceneTarget.Get(), occlusionTarget.Get(), depth}, false);
    Restore(saved);
}

// The angle is in radians, as std::tan expects. With 1.5708 (90 degrees) and a 1600 by 900 view, t
// is 1 and the aspect 0.5625, giving (1, 0.5625). A view of zero width gives 0 for y instead of
// dividing by zero.
Vector2 PostProcessingEffectSSDO::InverseFocalLength(float fieldOfView, const Vector2& viewSize)
{
    const float t = std::tan(fieldOfView * 0.5f);
    const float aspect = viewSize.x != 0.0f ? viewSize.y / viewSize.x : 0.0f;
    return Vector2(t, aspect * t);
}

String PostProcessingEffectSSDO::GetName() const
{
    return String("SSDO");
}

} // namespace VARO
