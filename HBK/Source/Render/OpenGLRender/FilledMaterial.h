/*
 * Declares a material that needs nothing but its colours: they are copied at construction, and a
 * diffuse alpha of exactly 1 makes it opaque. It never counts as a decal.
 */
#pragma once

#include "Render/OpenGLRender/Material.h"
#include "Render/OpenGLRender/MaterialColor.h"

namespace VARO {

// Unlit, two-sided faces in the material's colours.
class FilledMaterial : public Material
{
public:
    explicit FilledMaterial(const MaterialColor& materialColors) : colors(materialColors) {}

    bool IsOpaque() const override { return colors.diffuse.a == 1.0f; }
    bool IsDecal() const override { return false; }
    void Apply(Render* render) override;
    void Unapply(Render* render) override;

private:
    MaterialColor colors;
};

} // namespace VARO
