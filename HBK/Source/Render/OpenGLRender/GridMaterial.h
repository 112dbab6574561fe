#pragma once

#include "Render/OpenGLRender/Material.h"

namespace VARO {

// The grid lines: unlit, so they take their colour from their vertices.
class GridMaterial : public Material
{
public:
    bool IsOpaque() const override { return true; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
