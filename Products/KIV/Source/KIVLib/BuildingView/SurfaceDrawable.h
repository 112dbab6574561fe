#pragma once

#include "Base/Object.h"

namespace VARO {

// What draws one surface of a flexible part: a material and a mesh, the material
// replaceable. The rendering layer's single meshes implement it.
class SurfaceDrawable : public virtual Object
{
public:
    virtual Object* GetMaterial() = 0;
    // The drawable keeps a reference to the new material and drops the old one.
    virtual void SetMaterial(Object* material) = 0;
    ~SurfaceDrawable() override = default;
};

} // namespace VARO
