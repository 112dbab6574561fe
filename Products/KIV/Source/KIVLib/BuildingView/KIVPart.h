#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerServices.h"
#include "KIVLib/BuildingView/SurfaceDrawable.h"

namespace VARO {

// A part that keeps the render data of a flexible part's surfaces and refreshes it when
// materials and decorations change.
class KIVPart : public Part
{
public:
    // One sub-material surface of a flexible part. Members go in reverse order: decal,
    // drawable, mesh, geometry.
    struct FlexSurface
    {
        RefPointer<Object> geometry;
        RefPointer<Object> mesh;
        RefPointer<SurfaceDrawable> drawable;
        // Null when the surface has no decoration.
        RefPointer<SurfaceDrawable> decal;
    };

    KIVPart(Primitive* primitive, BrickConnectSceneManagerServices* sceneManager);

    // Each surface with a mesh gets the scene manager's material for its part material.
    void OnMaterialsChanged(const BasicArray<Pair<bool, u32>>& changes) override;
    // Each named surface gets a decal for its decoration, or loses it.
    void OnDecorationsChanged(const BasicArray<u32>& changedSurfaces) override;

    // Index = surface; built by the building view, empty for parts that are not flexible.
    BasicArray<FlexSurface> flexSurfaces;
    // Index = bone: the world transformations the surfaces' meshes were last built with.
    BasicArray<Matrix3D> transformations;

private:
    BrickConnectSceneManagerServices* sceneManager;
};

} // namespace VARO
