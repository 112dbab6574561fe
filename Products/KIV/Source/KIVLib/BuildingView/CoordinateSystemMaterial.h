#pragma once

#include "Render/OpenGLRender/Material.h"

namespace VARO {

// Unlit lines two pixels wide in the colours of their vertices: the coordinate axes.
class CoordinateSystemMaterial : public Material
{
public:
    bool IsOpaque() const override { return true; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
