/*
 * Stands in for an effect where none is wanted, so that the view can treat every choice alike. It
 * makes no quad and no targets, and its overrides do nothing.
 */
#pragma once

#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

// The choice of no effect: the scene is drawn straight into the view's target.
class PostProcessingEffectNone : public PostProcessingEffect
{
public:
    using PostProcessingEffect::PostProcessingEffect;

    bool Initialize() override { return true; }
    void Resize(const Vector2&, const Vector2&) override {}
    void BeginScene(const Color&) override {}
    // Tells the view to skip BeginScene and Render and keep its own target bound.
    bool RedirectsScene() const override { return false; }
    void Render(const Vector2& viewSize, RenderQueue* queue, Texture* target,
                const VARO::Render::Light* light0, const VARO::Render::Light* light1,
                const VARO::Render::Light* light2, const Matrix3D& projection, float fieldOfView,
                float aspect, float nearDistance, float farDistance) override;
    bool LoadShaders() override;
    String GetName() const override;
};

} // namespace VARO
