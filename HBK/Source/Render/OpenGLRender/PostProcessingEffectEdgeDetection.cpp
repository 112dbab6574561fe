/*
 * Supplies the screen pass that finds edges, while the base class renders the normals and calls
 * DrawView with the target bound. The pass reads the normals and the scene's depth, not the
 * scene's colours.
 */
#include "Render/OpenGLRender/PostProcessingEffectEdgeDetection.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

bool PostProcessingEffectEdgeDetection::LoadViewShader()
{
    edgeShader = LoadShader(String(GetViewShaderFile()), edgeShader.Get(), false);
    if (!edgeShader)
        return false;
    // These units follow the texture order in DrawView: normals first, then depth.
    edgeShader->SetInt(AString("NormalMap"), 0, false);
    edgeShader->SetInt(AString("DepthMap"), 1, false);
    return true;
}

void PostProcessingEffectEdgeDetection::DrawView(Texture* target)
{
    const Vector2 targetSize = target->GetSize();
    // The shader divides by these itself.
    edgeShader->SetFloat(AString("pixelSizeX"), targetSize.x, false);
    edgeShader->SetFloat(AString("pixelSizeY"), targetSize.y, false);
    DrawQuadPass(edgeShader.Get(), {GetNormalsTarget(), SceneDepthBuffer()}, true);
}

String PostProcessingEffectEdgeDetection::GetName() const
{
    return String("Edge detection");
}

} // namespace VARO
