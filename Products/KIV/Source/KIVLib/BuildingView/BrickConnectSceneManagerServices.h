#pragma once

#include "Base/RefPointer.h"
#include "Base/Types.h"
#include "KIVLib/BuildingView/SurfaceDrawable.h"

namespace VARO {

// What the application's parts ask of the building view's scene manager: its cached render
// materials and the drawables made from them. Materials and meshes are the rendering
// layer's objects, opaque here.
class BrickConnectSceneManagerServices
{
public:
    // Null when the number has no material.
    virtual Object* GetMaterial(u32 material, u32 kind) = 0;
    // Null when the decoration has no decal.
    virtual Object* GetDecalMaterial(u32 decoration) = 0;
    virtual RefPointer<SurfaceDrawable> CreateSingleMesh(Object* material, Object* mesh) = 0;

protected:
    ~BrickConnectSceneManagerServices() = default;
};

} // namespace VARO
