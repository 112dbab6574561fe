/*
 * Draws round-edge geometry as lines by switching the renderer's polygon mode around the draw.
 * Each Apply needs its Unapply, or later draws stay in line mode; Unapply sets fill and does not
 * bring back an earlier mode.
 */
#include "Render/OpenGLRender/ShadedRoundEdgeWireframeMaterial.h"

#include "Render/OpenGLRender/Render.h"

namespace VARO {

ShadedRoundEdgeWireframeMaterial::ShadedRoundEdgeWireframeMaterial(Render* render, Shader* materialShader,
                                                                   const MaterialColor& materialColors)
    : ShadedMaterial(render, materialShader, materialColors)
{
    shader->SetInt("VertexTexture", 4, false);
}

void ShadedRoundEdgeWireframeMaterial::Apply(Render* render)
{
    SetTexelOffset(render, 4);
    render->SetPolygonMode(Render::kLine);
    ShadedApply(render);
}

void ShadedRoundEdgeWireframeMaterial::Unapply(Render* render)
{
    render->SetPolygonMode(Render::kFill);
    render->SetShader(nullptr);
}

} // namespace VARO
