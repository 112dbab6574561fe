/*
 * Answers contact queries for one moving brick: IsAllowed finds the other side of the pair, Judge
 * decides whether it blocks, and a blocking answer is kept for WasHit. That flag is not set back,
 * so a new sweep needs a new callback.
 */
#include "KIVLib/BuildingInstructions/BICollisionCallback.h"

#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"

namespace VARO {

BICollisionCallback::BICollisionCallback(BIBrick* moving, BaseBrickPhysicsPrimitiveElement* cast,
                                         const PlacedElements& placed)
    : brick(moving), physicsElement(cast), placedElements(placed)
{
}

u32 BICollisionCallback::IsAllowed(const PhysicsCollisionVolume& a, const PhysicsCollisionVolume& b)
{
    // The swept element may come as either volume.
    const u32 answer = Judge(a.element == physicsElement ? b.element : a.element);
    if (answer == Blocks)
        hit = true;
    return answer;
}

u32 BICollisionCallback::Judge(BaseBrickPhysicsPrimitiveElement* other) const
{
    const auto* element = other ? static_cast<const PrimitiveElement*>(other->GetOwner()) : nullptr;
    if (!element || brick->ContainsElement(element))
        return Ignores;
    // Elements missing from the placed map don't block.
    BIBrickPrimitive* const* primitive = placedElements.Lookup(element);
    if (!primitive || !(*primitive)->IsActive())
        return Ignores;
    return Blocks;
}

} // namespace VARO
