/*
 * Puts one texture on unit 0 for the length of a draw and takes it off again afterwards.
 */
#include "Render/OpenGLRender/ShadedTexturedMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

ShadedTexturedMaterial::ShadedTexturedMaterial(Render* render, Shader* materialShader,
                                               const MaterialColor& materialColors, Texture* materialTexture)
    : ShadedMaterial(render, materialShader, materialColors), texture(materialTexture)
{
    shader->SetInt("Texture0", 0, false);
}

void ShadedTexturedMaterial::Apply(Render* render)
{
    // Has to come before ShadedApply, whose bind is what carries the sampler's unit to the
    // program.
    shader->SetInt("Texture0", 0, false);
    render->SetTexture(texture.Get(), 0);
    ShadedApply(render);
}

void ShadedTexturedMaterial::Unapply(Render* render)
{
    render->SetTexture(nullptr, 0);
    render->SetShader(nullptr);
}

} // namespace VARO
