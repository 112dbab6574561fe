#pragma once

#include "KIVLib/BuildingView/SurfaceDrawable.h"
#include "Render/OpenGLRender/Mesh.h"

namespace VARO {

// A single mesh whose material the parts of the scene may replace.
class SurfaceSingleMesh : public SingleMesh, public SurfaceDrawable
{
public:
    using SingleMesh::SingleMesh;

    Object* GetMaterial() override { return material.Get(); }
    // Anything that is no render material leaves the mesh without one.
    void SetMaterial(Object* newMaterial) override { material = dynamic_cast<Material*>(newMaterial); }
};

} // namespace VARO
