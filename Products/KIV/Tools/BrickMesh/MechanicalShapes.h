#pragma once

// Shapes of gears and other mechanical parts, in the units and conventions of MeshShapes:
// closed meshes, outward normals, counter-clockwise front faces.

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector2.h"
#include "BrickMesh/BrickMesh.h"

namespace VARO {

class MechanicalShapes
{
public:
    // A closed slab from x0 to x1 whose section across x is the convex outline (points
    // (y, z), counter-clockwise seen from +x), pierced along x by a round hole of the radius
    // about centre. The hole must lie inside the outline, clear of its sides. segments is
    // the number of sides of the hole.
    static BrickMesh MakePiercedSlab(float x0, float x1, const BasicArray<Vector2>& outline,
                                     const Vector2& centre, float radius, u32 segments = 16);

    // A closed slab from x0 to x1 whose section across x is the convex outline (points
    // (y, z), counter-clockwise seen from +x).
    static BrickMesh MakeSlab(float x0, float x1, const BasicArray<Vector2>& outline);

    // One half of a round dome split by a slot along z: the part of the ball of radius about
    // center that lies beyond the plane x = center.x + slotHalfWidth and above the plane
    // y = floorY, which must not lie below the centre. Closed; empty when nothing is left.
    // Mirror it in x for the other half.
    static BrickMesh MakeDomeHalf(const Vector3& center, float radius, float slotHalfWidth, float floorY,
                                  u32 steps = 8);
};

} // namespace VARO
