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
};

} // namespace VARO
