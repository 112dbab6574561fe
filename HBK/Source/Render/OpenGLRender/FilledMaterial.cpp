/*
 * Draws unlit with culling off so that both sides show, and restores back-face culling afterwards
 * but leaves lighting off.
 */
#include "Render/OpenGLRender/FilledMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void FilledMaterial::Apply(Render* render)
{
    render->EnableLighting(false);
    render->SetMaterialColors(colors);
    render->SetCullMode(Render::kCullNone);
}

void FilledMaterial::Unapply(Render* render)
{
    render->SetCullMode(Render::kCullBack);
}

} // namespace VARO
