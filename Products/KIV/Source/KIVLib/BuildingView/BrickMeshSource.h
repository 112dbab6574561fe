#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/BoundingBox.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

class Material;
class Mesh;

// Where a brick mesh set takes the meshes of a design: the building view's
// scene manager, which caches geometry and materials.
class BrickMeshSource
{
public:
    struct Design
    {
        // Sub-material slots; at least one.
        u32 slotCount = 1;
        u32 boneCount = 1;
        BoundingBox bounds;
        // Per bone: its default transformation and its box in its own frame.
        BasicArray<Matrix3D> boneTransformations;
        BasicArray<BoundingBox> boneBounds;
    };

    // False when the brick database holds no such design.
    virtual bool GetDesign(u32 designID, Design& design) = 0;
    // Null when no mesh can be made for the slot. `kind` selects the kind of material.
    virtual RefPointer<Mesh> CreatePartMesh(u32 designID, u32 slot, u32 materialID, u32 kind) = 0;
    // Null when the slot has no decoration mesh.
    virtual RefPointer<Mesh> CreateDecorationMesh(u32 designID, u32 slot, u32 decorationID) = 0;

    // Flexible designs. Null when no render material can be made for the colour or decoration.
    virtual Material* GetMaterial(u32 materialID, u32 kind) = 0;
    virtual Material* GetDecalMaterial(u32 decorationID) = 0;
    // The slot's geometry skinned by one transformation per bone, as a mesh drawn with
    // `material` and, when `decal` is given, a second mesh of the same buffer drawn with it.
    // False when the slot has no geometry.
    virtual bool CreateFlexPartMeshes(u32 designID, u32 slot, const BasicArray<Matrix3D>& bones,
                                      Material* material, Material* decal, RefPointer<Mesh>& mesh,
                                      RefPointer<Mesh>& decalMesh) = 0;

protected:
    ~BrickMeshSource() = default;
};

} // namespace VARO
