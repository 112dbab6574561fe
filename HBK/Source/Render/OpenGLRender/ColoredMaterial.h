#pragma once

#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/MaterialColor.h"

namespace VARO {

// Fixed-function lighting with the material's colours; the renderer applies
// the colours with its alpha right before each draw.
class ColoredMaterial : public Material
{
public:
    explicit ColoredMaterial(const MaterialColor& materialColors) : colors(materialColors) {}

    bool IsOpaque() const override;
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;

    const MaterialColor& GetColors() const { return colors; }

protected:
    MaterialColor colors;
};

} // namespace VARO
