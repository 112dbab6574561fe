#pragma once

#include "Base/BasicArray.h"
#include "Connectivity/CanConnectPhysicsCollisionCallbackHelper.h"
#include "Connectivity/PrimitiveConnectionInfo.h"

namespace VARO {

// The collision test of one placement: a contact is allowed between elements of one
// part, or on a grid point that one of the placement's field connections joins.
class CanConnectPhysicsCollisionCallback : public PhysicsCollisionCallback
{
public:
    explicit CanConnectPhysicsCollisionCallback(const BasicArray<PrimitiveConnectionInfo>* found)
        : connections(found)
    {
    }

    u32 IsAllowed(BaseBrickPhysicsPrimitiveElement* a, u32 volumeA, BaseBrickPhysicsPrimitiveElement* b,
                  u32 volumeB);
    u32 IsAllowed(const PhysicsCollisionVolume& a, const PhysicsCollisionVolume& b) override
    {
        return IsAllowed(a.element, a.volume, b.element, b.volume);
    }

private:
    // Whether a connection of the placement joins the field's point with other.
    bool IsConnectedPoint(const ConnectionField* field, u32 point, PrimitiveElement* other) const;

    const BasicArray<PrimitiveConnectionInfo>* connections;
};

} // namespace VARO
