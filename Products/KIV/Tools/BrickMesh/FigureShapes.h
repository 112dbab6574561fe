#pragma once

// Shapes of figure parts and of the small parts beside them, in model units, y up, outward
// normals (see MeshShapes).

#include "Base/Geometry/Vector2.h"
#include "BrickMesh/BrickMesh.h"

namespace VARO {

// A point of a swept band's section (x along the band's across direction, y along its axis
// crossed with that) and the stretch along the axis it is swept over.
struct SweptPoint
{
    Vector2 section;
    float start = 0.0f;
    float end = 0.0f;
};

class FigureShapes
{
public:
    // The box min..max with a box-shaped cavity cavityMin..cavityMax open at its bottom: the
    // cavity starts at min.y and lies inside the box in x and z, below max.y. Legs and bricks
    // whose hollow is not centred under them. Closed; a plain box when the cavity does not fit.
    static BrickMesh MakeBoxWithCavity(const Vector3& min, const Vector3& max, const Vector3& cavityMin,
                                       const Vector3& cavityMax);

    // A band between two outlines of its section that face each other point by point
    // (inner[i] across from outer[i], from one tip of the band round to the other), each point
    // swept along axis (a unit vector; across is a unit vector square to it) from origin +
    // start * axis to origin + end * axis: ends that need not be square, as a grip's fingers
    // cut back at one end. Round where the outlines turn by less than 40 degrees, flat ends.
    // Closed; empty when the outlines do not fit together.
    static BrickMesh MakeSweptBand(const Vector3& origin, const Vector3& axis, const Vector3& across,
                                   const BasicArray<SweptPoint>& inner, const BasicArray<SweptPoint>& outer);
};

} // namespace VARO
