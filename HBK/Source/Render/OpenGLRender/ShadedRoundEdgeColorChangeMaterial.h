#pragma once

#include "Render/OpenGLRender/ShadedRoundEdgeMaterial.h"

namespace VARO {

// The round-edge material that takes the renderer's current colours on each apply.
class ShadedRoundEdgeColorChangeMaterial : public ShadedRoundEdgeMaterial
{
public:
    using ShadedRoundEdgeMaterial::ShadedRoundEdgeMaterial;

    void Apply(Render* render) override;
};

} // namespace VARO
