#pragma once

#include "Render/OpenGLRender/PostProcessingEffect.h"

namespace VARO {

// A diagnostic view drawn from the scene's eye-space normals in place of the
// scene: one pass renders the normals into a target, one screen pass of the
// derived effect's shader shows them.
class PostProcessingEffectNormalsView : public PostProcessingEffect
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

    Shader* GetNormalsShader() const { return normalsShader.Get(); }
    Material* GetNormalsMaterial() const { return normalsMaterial.Get(); }
    Texture* GetNormalsTarget() const { return normalsTarget.Get(); }

protected:
    BasicArray<ShaderFile> GetShaderFiles() const override;
    // The file of the screen pass's own shader, in the shader folder.
    virtual const char* GetViewShaderFile() const = 0;
    // The screen pass's own shader; false when it cannot be loaded.
    virtual bool LoadViewShader() = 0;
    virtual bool HasViewShader() const = 0;
    // The screen pass into the target, which is bound and set up.
    virtual void DrawView(Texture* target) = 0;

private:
    RefPointer<Shader> normalsShader;
    RefPointer<Texture> normalsTarget;
    RefPointer<Material> normalsMaterial;
};

} // namespace VARO
