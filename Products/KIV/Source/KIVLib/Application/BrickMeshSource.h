#pragma once

#include "Base/Geometry/BoundingBox.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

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
    };

    // False when the brick database holds no such design.
    virtual bool GetDesign(u32 designID, Design& design) = 0;
    // Null when no mesh can be made for the slot. `kind` selects the kind of material.
    virtual RefPointer<Mesh> CreatePartMesh(u32 designID, u32 slot, u32 materialID, u32 kind) = 0;
    // Null when the slot has no decoration mesh.
    virtual RefPointer<Mesh> CreateDecorationMesh(u32 designID, u32 slot, u32 decorationID) = 0;

protected:
    ~BrickMeshSource() = default;
};

} // namespace VARO
