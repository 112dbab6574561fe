/*
 * Adds a texture to a coloured material, and lets the texture's alpha mode as well as the diffuse
 * alpha decide whether it is opaque.
 */
#pragma once

#include "Base/RefPointer.h"
#include "Render/OpenGLRender/ColoredMaterial.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

// Lit faces with one texture on unit 0.
class TexturedMaterial : public ColoredMaterial
{
public:
    TexturedMaterial(const MaterialColor& materialColors, Texture* materialTexture)
        : ColoredMaterial(materialColors), texture(materialTexture)
    {
    }

    bool IsOpaque() const override;
    void Apply(Render* render) override;
    void Unapply(Render* render) override;

    Texture* GetTexture() const { return texture.Get(); }

protected:
    // Counted reference; IsOpaque dereferences it, so it must not be null there.
    RefPointer<Texture> texture;
};

} // namespace VARO
