#pragma once

#include "PhysicsInterfaces/InterfaceId.h"

namespace VARO {

// The identifier of the kit layer's own geometry interface, which only the kit layer
// implements; kept here beside the others so that no two interfaces share one.
const InterfaceId& GetBulletPhysicsGeometryInterfaceId();

} // namespace VARO
