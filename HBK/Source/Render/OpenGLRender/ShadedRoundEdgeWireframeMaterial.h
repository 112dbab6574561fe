#pragma once

#include "Render/OpenGLRender/ShadedMaterial.h"

namespace VARO {

// The edges of a round-edge mesh drawn as lines.
class ShadedRoundEdgeWireframeMaterial : public ShadedMaterial
{
public:
    ShadedRoundEdgeWireframeMaterial(Render* render, Shader* materialShader, const MaterialColor& materialColors);

    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
