/*
 * Wraps the base class's colour state with a texture: Apply binds it and Unapply clears the unit,
 * each before calling ColoredMaterial.
 */
#include "Render/OpenGLRender/TexturedMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

bool TexturedMaterial::IsOpaque() const
{
    return texture->GetAlphaMode() == 0 && colors.diffuse.a == 1.0f;
}

void TexturedMaterial::Apply(Render* render)
{
    render->SetTexture(texture.Get(), 0);
    ColoredMaterial::Apply(render);
}

void TexturedMaterial::Unapply(Render* render)
{
    render->SetTexture(nullptr, 0);
    ColoredMaterial::Unapply(render);
}

} // namespace VARO
