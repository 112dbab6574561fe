#pragma once

#include "Render/OpenGLRender/PostProcessingEffectNormalsView.h"

namespace VARO {

// A diagnostic view: the edges found in the scene's normals and depth, in place of the
// scene.
class PostProcessingEffectEdgeDetection : public PostProcessingEffectNormalsView
{
public:
    using PostProcessingEffectNormalsView::PostProcessingEffectNormalsView;

    String GetName() const override;
    Shader* GetEdgeShader() const { return edgeShader.Get(); }

protected:
    const char* GetViewShaderFile() const override { return "EdgeDetection.sh"; }
    bool LoadViewShader() override;
    bool HasViewShader() const override { return edgeShader.Get() != nullptr; }
    void DrawView(Texture* target) override;

private:
    RefPointer<Shader> edgeShader;
};

} // namespace VARO
