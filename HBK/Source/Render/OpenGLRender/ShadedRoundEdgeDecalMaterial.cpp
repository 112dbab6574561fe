/*
 * Draws a decal on round-edge geometry, sampling its picture from unit 0 and the data textures
 * from units 4 to 6. Only the picture is bound and cleared here; the vertex texture must already
 * be on unit 4 when Apply runs, or no texel width is recorded.
 */
#include "Render/OpenGLRender/ShadedRoundEdgeDecalMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

ShadedRoundEdgeDecalMaterial::ShadedRoundEdgeDecalMaterial(Render* render, Shader* materialShader,
                                                           const MaterialColor& materialColors,
                                                           Texture* materialTexture)
    : ShadedMaterial(render, materialShader, materialColors), texture(materialTexture)
{
    shader->SetInt("Texture0", 0, false);
    shader->SetInt("VertexTexture", 4, false);
    shader->SetInt("PackedAverageNormalTexture", 5, false);
    shader->SetInt("PackedRoundEdgeDataTexture", 6, false);
}

void ShadedRoundEdgeDecalMaterial::Apply(Render* render)
{
    SetTexelOffset(render, 4);
    render->SetTexture(texture.Get(), 0);
    ShadedApply(render);
}

void ShadedRoundEdgeDecalMaterial::Unapply(Render* render)
{
    render->SetTexture(nullptr, 0);
    render->SetShader(nullptr);
}

} // namespace VARO
