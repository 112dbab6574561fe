#pragma once

#include "PhysicsInterfaces/PhysicsSolver.h"

namespace VARO {

class AnchorPhysicsSolver : public PhysicsSolver
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
