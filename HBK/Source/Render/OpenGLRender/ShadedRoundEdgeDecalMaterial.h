/*
 * A shaded material that counts as a decal and keeps a reference to the picture it binds on unit
 * 0.
 */
#pragma once

#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/Texture.h"

namespace VARO {

// A decal on a brick drawn with rounded edges.
class ShadedRoundEdgeDecalMaterial : public ShadedMaterial
{
public:
    ShadedRoundEdgeDecalMaterial(Render* render, Shader* materialShader, const MaterialColor& materialColors,
                                 Texture* materialTexture);

    // The picture's alpha mode decides, not the diffuse alpha; it is read without a check, so the
    // texture must not be null.
    bool IsOpaque() const override { return texture->GetAlphaMode() == 0; }
    bool IsDecal() const override { return true; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;

private:
    RefPointer<Texture> texture;
};

} // namespace VARO
