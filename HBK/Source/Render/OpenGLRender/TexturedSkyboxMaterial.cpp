/*
 * Switches depth writes off before the textured state is applied, and on again before that state
 * is removed.
 */
#include "Render/OpenGLRender/TexturedSkyboxMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void TexturedSkyboxMaterial::Apply(Render* render)
{
    render->SetDepthWrite(false);
    TexturedMaterial::Apply(render);
}

void TexturedSkyboxMaterial::Unapply(Render* render)
{
    render->SetDepthWrite(true);
    TexturedMaterial::Unapply(render);
}

} // namespace VARO
