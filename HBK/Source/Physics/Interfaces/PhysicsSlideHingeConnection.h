/*
 * Adds only a static interface id to the PhysicsConnection interface.
 */
#pragma once

#include "Physics/Interfaces/PhysicsConnection.h"

namespace VARO {

class PhysicsSlideHingeConnection : public PhysicsConnection
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
