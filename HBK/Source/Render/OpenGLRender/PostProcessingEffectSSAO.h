#pragma once

#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

// Screen-space ambient occlusion: creases and corners darken by how much of the
// scene's depth around each pixel stands in front of it; a blur then lays the
// occlusion over the scene.
class PostProcessingEffectSSAO : public PostProcessingEffect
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

    Shader* GetOcclusionShader() const { return occlusionShader.Get(); }
    Shader* GetBlurShader() const { return blurShader.Get(); }
    Texture* GetRandomVectorTexture() const { return randomVectorTexture.Get(); }
    Texture* GetOcclusionTarget() const { return occlusionTarget.Get(); }

private:
    RefPointer<Shader> blurShader;
    RefPointer<Shader> occlusionShader;
    RefPointer<Texture> randomVectorTexture;
    RefPointer<Texture> occlusionTarget;
};

} // namespace VARO
