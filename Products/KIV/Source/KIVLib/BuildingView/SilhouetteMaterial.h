#pragma once

#include "Render/OpenGLRender/Material.h"

namespace VARO {

// Black lines two pixels wide: the wire cubes and the outline of the selection. The
// colour it sets is left for the next draw to replace.
class SilhouetteMaterial : public Material
{
public:
    bool IsOpaque() const override { return true; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
