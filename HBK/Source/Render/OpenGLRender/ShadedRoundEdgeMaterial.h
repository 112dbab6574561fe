#pragma once

#include "Base/RefPointer.h"
#include "Render/OpenGLRender/ShadedMaterial.h"
#include "Render/OpenGLRender/Texture.h"
#include "Storage/Directory.h"

namespace VARO {

// Bricks with rounded edges: the shader reads the round-edge data textures a
// round-edge vertex buffer binds on units 4 to 6, and three edge pictures that
// this material binds on units 1 to 3.
class ShadedRoundEdgeMaterial : public ShadedMaterial
{
public:
    // Loads "blue.png", "red.png" and "magenta.png" from the folder; a picture
    // that fails to load leaves its unit empty.
    ShadedRoundEdgeMaterial(Render* render, Shader* materialShader, const MaterialColor& materialColors,
                            const RefPointer<Directory>& folder);

    void Apply(Render* render) override;
    void Unapply(Render* render) override;

    Texture* GetBlueTexture() const { return blueTexture.Get(); }
    Texture* GetRedTexture() const { return redTexture.Get(); }
    Texture* GetMagentaTexture() const { return magentaTexture.Get(); }

protected:
    void RoundEdgeApply(Render* render);

private:
    static RefPointer<Texture> LoadEdgeTexture(Render* render, const RefPointer<Directory>& folder,
                                               const char* name);

    RefPointer<Texture> blueTexture;
    RefPointer<Texture> redTexture;
    RefPointer<Texture> magentaTexture;
};

} // namespace VARO
