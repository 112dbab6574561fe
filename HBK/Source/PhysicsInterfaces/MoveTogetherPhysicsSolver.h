/*
 * Gives this solver an identifier of its own, adding no operations to PhysicsSolver.
 */
#pragma once

#include "PhysicsInterfaces/PhysicsSolver.h"

namespace VARO {

class MoveTogetherPhysicsSolver : public PhysicsSolver
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
