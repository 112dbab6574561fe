#pragma once

#include "Render/OpenGLRender/ScreenSpaceOcclusionEffect.h"

namespace VARO {

// Screen-space ambient occlusion: creases and corners darken by how much of the
// scene's depth around each pixel stands in front of it; a blur then lays the
// occlusion over the scene.
class PostProcessingEffectSSAO : public ScreenSpaceOcclusionEffect
{
public:
    using ScreenSpaceOcclusionEffect::ScreenSpaceOcclusionEffect;

    void Render(const Vector2& viewSize, RenderQueue* queue, Texture* target,
                const VARO::Render::Light* light0, const VARO::Render::Light* light1,
                const VARO::Render::Light* light2, const Matrix3D& projection, float fieldOfView,
                float aspect, float nearDistance, float farDistance) override;
    bool LoadShaders() override;
    String GetName() const override;

protected:
    BasicArray<ShaderFile> GetShaderFiles() const override;
};

} // namespace VARO
