#pragma once

#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

// A shaded material whose shader samples one texture on unit 0.
class ShadedTexturedMaterial : public ShadedMaterial
{
public:
    ShadedTexturedMaterial(Render* render, Shader* materialShader, const MaterialColor& materialColors,
                           Texture* materialTexture);

    void Apply(Render* render) override;
    void Unapply(Render* render) override;

    Texture* GetTexture() const { return texture.Get(); }

protected:
    RefPointer<Texture> texture;
};

} // namespace VARO
