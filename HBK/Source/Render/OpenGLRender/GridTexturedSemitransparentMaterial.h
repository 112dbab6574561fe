#pragma once

#include "Render/OpenGLRender/DecalMaterial.h"

namespace VARO {

// The grid's plane seen from below: faint, so the model shows through it.
class GridTexturedSemitransparentMaterial : public DecalMaterial
{
public:
    static constexpr float kAlpha = 0.25f;

    using DecalMaterial::DecalMaterial;

    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
