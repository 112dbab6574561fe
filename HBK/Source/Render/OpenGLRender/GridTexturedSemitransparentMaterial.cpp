/*
 * Lowers the render alpha to a quarter around the decal material's own setup and teardown, then
 * puts it to 1.
 */
#include "Render/OpenGLRender/GridTexturedSemitransparentMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void GridTexturedSemitransparentMaterial::Apply(Render* render)
{
    render->SetAlpha(kAlpha);
    DecalMaterial::Apply(render);
}

void GridTexturedSemitransparentMaterial::Unapply(Render* render)
{
    render->SetAlpha(1.0f);
    DecalMaterial::Unapply(render);
}

} // namespace VARO
