#pragma once

#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

// A diagnostic view: the scene's eye-space normals as colours, in place of the scene.
class PostProcessingEffectSceneNormals : public PostProcessingEffect
{
public:
    using PostProcessingEffect::PostProcessingEffect;

    bool Initialize() override;
    void Resize(const Vector2& viewSize, const Vector2& targetSize) override;
    void ReleaseRenderTargets() override;
    void Render(const Vector2& viewSize, RenderQueue* queue, Texture* target,
                const VARO::Render::Light* light0, const VARO::Render::Light* light1,
                const VARO::Render::Light* light2, const Matrix3D& projection, float fieldOfView,
                float aspect, float nearDistance, float farDistance) override;
    bool LoadShaders() override;
    String GetName() const override;

    Shader* GetNormalsShader() const { return normalsShader.Get(); }
    Shader* GetScreenTextureShader() const { return screenTextureShader.Get(); }
    Material* GetNormalsMaterial() const { return normalsMaterial.Get(); }
    Texture* GetNormalsTarget() const { return normalsTarget.Get(); }

private:
    RefPointer<Shader> normalsShader;
    RefPointer<Shader> screenTextureShader;
    RefPointer<Texture> normalsTarget;
    RefPointer<Material> normalsMaterial;
};

} // namespace VARO
