#pragma once

#include "Render/OpenGLRender/TexturedMaterial.h"

namespace VARO {

// A texture laid over another surface, pushed toward the viewer to win the depth test.
class DecalMaterial : public TexturedMaterial
{
public:
    using TexturedMaterial::TexturedMaterial;

    bool IsDecal() const override { return true; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
