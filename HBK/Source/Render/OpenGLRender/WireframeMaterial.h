#pragma once

#include "Render/OpenGLRender/ColoredMaterial.h"

namespace VARO {

// Lit lines pulled slightly toward the viewer, so they show over the filled faces.
class WireframeMaterial : public ColoredMaterial
{
public:
    using ColoredMaterial::ColoredMaterial;

    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
