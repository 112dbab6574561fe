#pragma once

#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class KitGeometry;

// The kit side of every shared geometry: its kit shape and the shared margin's
// inflation. Reached through QueryInterface.
class BulletPhysicsGeometry : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    // None for a configurable geometry.
    virtual KitGeometry* GetKitGeometry() = 0;
    // Sizes that the change would make zero or negative stay as they are.
    virtual void Inflate(float delta) = 0;
    virtual void Restore() = 0;
};

} // namespace VARO
