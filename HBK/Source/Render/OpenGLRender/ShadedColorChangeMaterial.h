#pragma once

#include "Render/OpenGLRender/ShadedMaterial.h"

namespace VARO {

// One material for every colour: it takes the renderer's current colours on each apply.
class ShadedColorChangeMaterial : public ShadedMaterial
{
public:
    using ShadedMaterial::ShadedMaterial;

    void Apply(Render* render) override;
};

} // namespace VARO
