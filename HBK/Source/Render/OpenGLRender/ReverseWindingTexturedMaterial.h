#pragma once

#include "Render/OpenGLRender/TexturedMaterial.h"

namespace VARO {

// A textured material for meshes whose faces wind clockwise.
class ReverseWindingTexturedMaterial : public TexturedMaterial
{
public:
    using TexturedMaterial::TexturedMaterial;

    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
