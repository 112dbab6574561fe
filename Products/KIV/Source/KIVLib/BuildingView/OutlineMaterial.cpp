/*
 * Applies untextured, unlit black; undoing it turns lighting on again but restores neither the
 * texture nor the colour.
 */
#include "KIVLib/BuildingView/OutlineMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void OutlineMaterial::Apply(Render* render)
{
    render->SetTexture(nullptr, 0);
    render->EnableLighting(false);
    render->SetColor(Color::Black());
}

void OutlineMaterial::Unapply(Render* render)
{
    render->EnableLighting(true);
}

} // namespace VARO
