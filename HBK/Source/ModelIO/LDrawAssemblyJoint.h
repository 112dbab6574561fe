#pragma once

#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

// How a part of an assembly hangs on an earlier part of it, as the LDraw mapping holds it:
// the index of that part, the joint's point and, when the joint turns, its axis and limits
// (radians, about the axis), all in the assembly's coordinates. A part without a joint
// stands rigidly where the assembly puts it.
struct LDrawAssemblyJoint
{
    bool present = false;
    u32 on = 0;
    Vector3 point;
    bool turns = false;
    Vector3 axis;
    float minimum = 0.0f;
    float maximum = 0.0f;
};

} // namespace VARO
