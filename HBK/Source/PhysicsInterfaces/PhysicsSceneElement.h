#pragma once

#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

// Anything that stands in a physics scene: rigid elements and scenery.
class PhysicsSceneElement : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
