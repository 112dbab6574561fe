#include "Render/OpenGLRender/GridMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void GridMaterial::Apply(Render* render)
{
    render->EnableLighting(false);
}

void GridMaterial::Unapply(Render* render)
{
    render->EnableLighting(true);
}

} // namespace VARO
