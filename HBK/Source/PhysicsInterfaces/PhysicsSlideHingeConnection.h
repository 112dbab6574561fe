/*
 * Adds an interface identifier to PhysicsConnection and no operations of its own.
 */
#pragma once

#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

class PhysicsSlideHingeConnection : public PhysicsConnection
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
