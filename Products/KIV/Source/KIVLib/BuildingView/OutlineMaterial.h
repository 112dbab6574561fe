#pragma once

#include "Render/OpenGLRender/Material.h"

namespace VARO {

// Flat black, unlit. The colour it sets is left for the next draw to replace.
class OutlineMaterial : public Material
{
public:
    bool IsOpaque() const override { return true; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
