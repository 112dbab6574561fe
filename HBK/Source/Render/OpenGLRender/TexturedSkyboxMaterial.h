#pragma once

#include "Render/OpenGLRender/TexturedMaterial.h"

namespace VARO {

// The background: textured, and leaving the depth buffer to the scene.
class TexturedSkyboxMaterial : public TexturedMaterial
{
public:
    using TexturedMaterial::TexturedMaterial;

    void Apply(Render* render) override;
    void Unapply(Render* render) override;
};

} // namespace VARO
