#pragma once

#include "PhysicsInterfaces/PhysicsSceneElement.h"

namespace VARO {

// A body of the environment (terrain, obstacles) that bricks collide with.
class PhysicsSceneryElement : public PhysicsSceneElement
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
