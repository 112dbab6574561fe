#pragma once

#include "Base/Geometry/Vector2.h"
#include "BrickMesh/BrickMesh.h"

namespace VARO {

// Shapes of the skeleton's and the robot's figure parts that the general shapes do not cover.
class SkeletonShapes
{
public:
    // A flat bar lying in the x-y plane from z0 to z1, between two lines of points that face
    // each other point by point (sideA[i] across from sideB[i]): a rib, a strut, a bone.
    // Both sides need the same count, at least two, and must not cross. Closed; empty when
    // the sides do not fit together.
    static BrickMesh MakeBand(const BasicArray<Vector2>& sideA, const BasicArray<Vector2>& sideB, float z0,
                              float z1);

    // A clip round a bar along x, halfLength either side of center, open upward: the lower half
    // of a tube with two straight prongs rising prongHeight above the centre, as far apart as
    // the bar is thick. Closed.
    static BrickMesh MakeUpwardClip(const Vector3& center, float halfLength, float innerRadius, float outerRadius,
                                    float prongHeight);

    // A fork across x, the way a bone ends in a hinge: two round cheeks of radius around the
    // pivot at center, from gap/2 to halfWidth either side of it along x, joined by a floor that
    // closes the slot between them from radius below the pivot up to floorTop. Closed.
    static BrickMesh MakeFork(const Vector3& center, float radius, float gap, float halfWidth, float floorTop);

    // A block from min to max with a slot from below slotHeight high: round at its far end, of
    // radius around (slotCenterX, slotCenterZ), and open straight back through the low-z face: a
    // foot that a stud under it fits into. The slot must lie inside the block. Closed.
    static BrickMesh MakeBlockWithSlotBelow(const Vector3& min, const Vector3& max, float slotCenterX,
                                            float slotCenterZ, float radius, float slotHeight);
};

} // namespace VARO
