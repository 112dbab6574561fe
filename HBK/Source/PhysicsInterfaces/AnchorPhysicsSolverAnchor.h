#pragma once

#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class AnchorPhysicsSolverAnchor : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
