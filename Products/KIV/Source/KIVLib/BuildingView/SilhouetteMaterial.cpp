/*
 * Applies untextured, unlit black lines of width 2; undoing it sets width 1, filled polygons and
 * lighting on, whatever was set before.
 */
#include "KIVLib/BuildingView/SilhouetteMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void SilhouetteMaterial::Apply(Render* render)
{
    render->SetTexture(nullptr, 0);
    render->EnableLighting(false);
    render->SetPolygonMode(Render::kLine);
    render->SetLineWidth(2);
    render->SetColor(Color::Black());
}

void SilhouetteMaterial::Unapply(Render* render)
{
    render->SetLineWidth(1);
    render->SetPolygonMode(Render::kFill);
    render->EnableLighting(true);
}

} // namespace VARO
