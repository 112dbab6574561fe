#pragma once

#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

// Coloured world-space points, lines and triangles that show a physics scene.
class PhysicsSceneDebugInfo : public IUnknown
{
public:
    // Its own identifier: sharing the physics scene's would let QueryInterface hand out
    // one type for the other.
    static const InterfaceId& GetInterfaceId();
};

} // namespace VARO
