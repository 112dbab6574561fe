#pragma once

#include "Render/OpenGLRender/ShadedTexturedMaterial.h"

namespace VARO {

// A shaded decal: always drawn with the decals, never in the opaque pass.
class ShadedDecalMaterial : public ShadedTexturedMaterial
{
public:
    using ShadedTexturedMaterial::ShadedTexturedMaterial;

    bool IsOpaque() const override { return false; }
    bool IsDecal() const override { return true; }
};

} // namespace VARO
