#pragma once

// Shapes of figure parts and of the small parts beside them, in model units, y up, outward
// normals (see MeshShapes).

#include "BrickMesh/BrickMesh.h"

namespace VARO {

class FigureShapes
{
public:
    // The box min..max with a box-shaped cavity cavityMin..cavityMax open at its bottom: the
    // cavity starts at min.y and lies inside the box in x and z, below max.y. Legs and bricks
    // whose hollow is not centred under them. Closed; a plain box when the cavity does not fit.
    static BrickMesh MakeBoxWithCavity(const Vector3& min, const Vector3& max, const Vector3& cavityMin,
                                       const Vector3& cavityMax);
};

} // namespace VARO
