#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

class PhysicsGeometry;

// One collision volume handed to a primitive or scenery element: a shared geometry at a
// placement, showing one configuration of a configurable geometry (0: none).
struct PhysicsShape
{
    PhysicsGeometry* geometry = nullptr;
    Matrix3D placement;
    u32 configuration = 0;
};

// One member of a configuration of a configurable geometry.
struct PhysicsPlacedGeometry
{
    PhysicsGeometry* geometry = nullptr;
    Matrix3D placement;
};

// What a new primitive element is told about its primitive: its placement and two values
// the kit reads.
struct PhysicsElementDescription
{
    Matrix3D frame;
    Vector3 vector;
    float scalar = 0.0f;
};

} // namespace VARO
