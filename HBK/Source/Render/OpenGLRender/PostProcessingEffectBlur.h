/*
 * Declares an effect that needs one shader and no target besides the scene target it inherits. The
 * base class's RedirectsScene and ReleaseRenderTargets therefore serve it unchanged.
 */
#pragma once

#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

// Softens the whole picture by sampling the scene at a lower resolution.
class PostProcessingEffectBlur : public PostProcessingEffect
{
public:
    using PostProcessingEffect::PostProcessingEffect;

    bool Initialize() override;
    void Resize(const Vector2& viewSize, const Vector2& targetSize) override;
    void Render(const Vector2& viewSize, RenderQueue* queue, Texture* target,
                const VARO::Render::Light* light0, const VARO::Render::Light* light1,
                const VARO::Render::Light* light2, const Matrix3D& projection, float fieldOfView,
                float aspect, float nearDistance, float farDistance) override;
    bool LoadShaders() override;
    String GetName() const override;

    Shader* GetDownSamplingShader() const { return downSamplingShader.Get(); }

protected:
    BasicArray<ShaderFile> GetShaderFiles() const override;

private:
    // Null until LoadShaders first succeeds, which normally happens at the first Resize; Render
    // checks it before drawing.
    RefPointer<Shader> downSamplingShader;
};

} // namespace VARO
