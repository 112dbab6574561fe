#pragma once

#include "Render/OpenGLRender/ScreenSpaceOcclusionEffect.h"

namespace VARO {

// Screen-space directional occlusion: like the ambient occlusion, but weighing each
// occluder by the view's three lights, from the scene's normals.
class PostProcessingEffectSSDO : public ScreenSpaceOcclusionEffect
{
public:
    using ScreenSpaceOcclusionEffect::ScreenSpaceOcclusionEffect;

    void ReleaseRenderTargets() override;
    void Render(const Vector2& viewSize, RenderQueue* queue, Texture* target,
                const VARO::Render::Light* light0, const VARO::Render::Light* light1,
                const VARO::Render::Light* light2, const Matrix3D& projection, float fieldOfView,
                float aspect, float nearDistance, float farDistance) override;
    bool LoadShaders() override;
    String GetName() const override;

    // "invFocalLen": tan(fov / 2) across, scaled by height / width down.
    static Vector2 InverseFocalLength(float fieldOfView, const Vector2& viewSize);

    Shader* GetNormalsShader() const { return normalsShader.Get(); }
    Material* GetNormalsMaterial() const { return normalsMaterial.Get(); }
    Texture* GetNormalsTarget() const { return normalsTarget.Get(); }

protected:
    BasicArray<ShaderFile> GetShaderFiles() const override;
    const char* MakeExtraTargets(const Vector2& targetSize) override;

private:
    RefPointer<Shader> normalsShader;
    RefPointer<Material> normalsMaterial;
    RefPointer<Texture> normalsTarget;
};

} // namespace VARO
