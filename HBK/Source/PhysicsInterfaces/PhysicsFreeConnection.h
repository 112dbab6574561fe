/*
 * Gives free connections their own identifier, adding no operations to PhysicsConnection.
 */
#pragma once

#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

class PhysicsFreeConnection : public PhysicsConnection
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
