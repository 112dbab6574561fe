#pragma once

// Meshes of parts whose undersides the plain hollow shells do not show: a turntable's top,
// which is a solid disc with a snap ring under it, and the smooth door, a thin panel on two
// hinge knuckles. Model units, y up.

#include "BrickMesh/BrickMesh.h"

namespace VARO {

class UndersideShapes
{
public:
    // A solid disc of radius, thickness deep under the plane y = 0, with the snap ring that
    // holds it in its base standing down from the middle of its underside: a collar, then a
    // ring split at both sides along x, reaching down to y = -2 thickness.
    static BrickMesh MakeTurntableTop(float radius, float thickness);

    // The smooth door: a panel from the hinge line x = 0 to width along +x, from y = 0 to
    // height, panelHalf either side of z = 0, on a hinge edge round the line, with a hinge
    // knuckle of knuckleRadius and a short pin at each end. A square plinth on each face
    // round handle carries a hollow stud reaching studOut from the middle plane.
    static BrickMesh MakeSmoothDoor(float width, float height, float panelHalf, float knuckleRadius,
                                    const Vector3& handle, float studOut);
};

} // namespace VARO
