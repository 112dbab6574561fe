#pragma once

#include "PhysicsInterfaces/PhysicsSolver.h"

namespace VARO {

struct Vector3;

// Lets bricks fall.
class AnimatePhysicsSolver : public PhysicsSolver
{
public:
    static const InterfaceId& GetInterfaceId();

    // A null pointer is ignored.
    virtual void SetGravity(const Vector3* gravity) = 0;
};

} // namespace VARO
