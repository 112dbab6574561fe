#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Types.h"
#include "Physics/TransformedElement.h"

namespace VARO {

class BaseBrickPhysicsRigidElement;

// A rigid element that a hinge turn moves, with its transformation when the turn began and
// the elements hanging from it, which follow it rigidly.
struct ActiveRigidElement
{
    BaseBrickPhysicsRigidElement* element = nullptr;
    Matrix3D transformation;
    BasicArray<TransformedElement> attached;
    // Free for the solvers.
    u32 solverWord = 0;
};

} // namespace VARO
