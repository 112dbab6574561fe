/*
 * Turns on lighting with a local viewer and sets the material's colours for drawing, then turns
 * both switches off; only a diffuse alpha of exactly 1 counts as opaque.
 */
#include "Render/OpenGLRender/ColoredMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

bool ColoredMaterial::IsOpaque() const
{
    return colors.diffuse.a == 1.0f;
}

void ColoredMaterial::Apply(Render* render)
{
    render->EnableLighting(true);
    render->EnableLocalViewer(true);
    render->SetMaterialColors(colors);
}

void ColoredMaterial::Unapply(Render* render)
{
    render->EnableLocalViewer(false);
    render->EnableLighting(false);
}

} // namespace VARO
