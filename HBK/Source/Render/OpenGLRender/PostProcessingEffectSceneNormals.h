#pragma once

#include "Render/OpenGLRender/PostProcessingEffectNormalsView.h"

namespace VARO {

// A diagnostic view: the scene's eye-space normals as colours, in place of the scene.
class PostProcessingEffectSceneNormals : public PostProcessingEffectNormalsView
{
public:
    using PostProcessingEffectNormalsView::PostProcessingEffectNormalsView;

    String GetName() const override;
    Shader* GetScreenTextureShader() const { return screenTextureShader.Get(); }

protected:
    const char* GetViewShaderFile() const override { return "RenderScreenSizedTexture.sh"; }
    bool LoadViewShader() override;
    bool HasViewShader() const override { return screenTextureShader.Get() != nullptr; }
    void DrawView(Texture* target) override;

private:
    RefPointer<Shader> screenTextureShader;
};

} // namespace VARO
