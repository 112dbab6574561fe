#pragma once

#include "Base/BasicMap.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"

namespace VARO {

class BIBrick;
class BIBrickPrimitive;
class PrimitiveElement;

// Decides, for one element of a brick swept through the model scene, which contacts stop
// it: only those with an active brick that is placed and is not the brick itself.
class BICollisionCallback final : public PhysicsCollisionCallback
{
public:
    using PlacedElements = BasicMap<const PrimitiveElement*, BIBrickPrimitive*>;

    BICollisionCallback(BIBrick* moving, BaseBrickPhysicsPrimitiveElement* cast,
                        const PlacedElements& placed);

    static constexpr u32 Blocks = 0;
    static constexpr u32 Ignores = 2;

    u32 IsAllowed(const PhysicsCollisionVolume& a, const PhysicsCollisionVolume& b) override;
    bool WasHit() const { return hit; }

private:
    u32 Judge(BaseBrickPhysicsPrimitiveElement* other) const;

    bool hit = false;
    BIBrick* brick;
    BaseBrickPhysicsPrimitiveElement* physicsElement;
    const PlacedElements& placedElements;
};

} // namespace VARO
