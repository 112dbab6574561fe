/*
 * Makes clockwise faces the front before the base material is applied, and sets counter-clockwise
 * again on removal, whatever was set before.
 */
#include "Render/OpenGLRender/ReverseWindingTexturedMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void ReverseWindingTexturedMaterial::Apply(Render* render)
{
    render->SetFrontFace(Render::kClockwise);
    TexturedMaterial::Apply(render);
}

void ReverseWindingTexturedMaterial::Unapply(Render* render)
{
    render->SetFrontFace(Render::kCounterClockwise);
    TexturedMaterial::Unapply(render);
}

} // namespace VARO
