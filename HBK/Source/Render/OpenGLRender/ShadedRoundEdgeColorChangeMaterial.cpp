/*
 * Records the renderer's colours first, because the base Apply ends by binding the shader that
 * sends them.
 */
#include "Render/OpenGLRender/ShadedRoundEdgeColorChangeMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void ShadedRoundEdgeColorChangeMaterial::Apply(Render* render)
{
    shader->SetMaterialColors(render->GetMaterialColors());
    ShadedRoundEdgeMaterial::Apply(render);
}

} // namespace VARO
