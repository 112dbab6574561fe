/*
 * Binds its one shader when applied and clears the renderer's shader when unapplied, without
 * recording a value or binding a texture.
 */
#include "Render/OpenGLRender/SceneNormalsMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

SceneNormalsMaterial::SceneNormalsMaterial(Render*, Shader* materialShader) : shader(materialShader) {}

void SceneNormalsMaterial::Apply(Render* render)
{
    render->SetShader(shader.Get());
}

void SceneNormalsMaterial::Unapply(Render* render)
{
    render->SetShader(nullptr);
}

} // namespace VARO
