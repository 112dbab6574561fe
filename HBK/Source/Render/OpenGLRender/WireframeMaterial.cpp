/*
 * Switches the renderer to offset line drawing before the coloured material is applied, and
 * restores filled faces without the offset before that material is undone.
 */
#include "Render/OpenGLRender/WireframeMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

void WireframeMaterial::Apply(Render* render)
{
    render->SetPolygonOffset(-1.0f, 0.0f);
    render->EnablePolygonOffsetFill(true);
    render->SetPolygonMode(Render::kLine);
    ColoredMaterial::Apply(render);
}

void WireframeMaterial::Unapply(Render* render)
{
    render->SetPolygonMode(Render::kFill);
    render->EnablePolygonOffsetFill(false);
    ColoredMaterial::Unapply(render);
}

} // namespace VARO
