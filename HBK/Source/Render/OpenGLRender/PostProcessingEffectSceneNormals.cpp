/*
 * Loads a plain texture shader and uses it to draw the normals target, provided by the base class,
 * over the screen as a single quad.
 */
#include "Render/OpenGLRender/PostProcessingEffectSceneNormals.h"

#include "Base/AString.h"
#include "Render/OpenGLRender/Shader.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

bool PostProcessingEffectSceneNormals::LoadViewShader()
{
    screenTextureShader = LoadShader(String(GetViewShaderFile()), screenTextureShader.Get(), false);
    if (!screenTextureShader)
        return false;
    // Unit 0 matches the only texture that DrawView passes.
    screenTextureShader->SetInt(AString("TexMap"), 0, false);
    return true;
}

void PostProcessingEffectSceneNormals::DrawView(Texture*)
{
    DrawQuadPass(screenTextureShader.Get(), {GetNormalsTarget()}, true);
}

String PostProcessingEffectSceneNormals::GetName() const
{
    return String("Scene normals");
}

} // namespace VARO
