/*
 * Records the renderer's current colours before ShadedApply binds, because recorded values reach
 * the program only then.
 */
#include "Render/OpenGLRender/ShadedColorChangeMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void ShadedColorChangeMaterial::Apply(Render* render)
{
    shader->SetMaterialColors(render->GetMaterialColors());
    ShadedApply(render);
}

} // namespace VARO
