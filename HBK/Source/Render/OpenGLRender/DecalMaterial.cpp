/*
 * Wraps the textured material's own setup in a polygon offset that pulls the faces toward the
 * viewer, and switches the offset off afterwards.
 */
#include "Render/OpenGLRender/DecalMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void DecalMaterial::Apply(Render* render)
{
    render->SetPolygonOffset(0.0f, -1.0f);
    render->EnablePolygonOffsetFill(true);
    TexturedMaterial::Apply(render);
}

void DecalMaterial::Unapply(Render* render)
{
    render->EnablePolygonOffsetFill(false);
    TexturedMaterial::Unapply(render);
}

} // namespace VARO
