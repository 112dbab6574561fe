/*
 * Turns lighting off and widens lines while applied; Unapply sets fixed values, not those that
 * stood before.
 */
#include "KIVLib/BuildingView/CoordinateSystemMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void CoordinateSystemMaterial::Apply(Render* render)
{
    render->EnableLighting(false);
    render->SetLineWidth(2);
}

void CoordinateSystemMaterial::Unapply(Render* render)
{
    render->SetLineWidth(1);
    render->EnableLighting(true);
}

} // namespace VARO
