#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"

namespace VARO {

class BaseBrickPhysicsPrimitiveElement;
class PrimitiveElement;

// Lets the physics collision test accept contacts between elements of one part and
// contacts that lie on a grid point where the two elements' fields connect.
class CanConnectPhysicsCollisionCallbackHelper : public PhysicsCollisionCallback
{
public:
    // Zero: the contact between the two volumes (shape indices of the physics elements)
    // is a collision; non-zero: it is allowed.
    virtual u32 IsAllowed(BaseBrickPhysicsPrimitiveElement* a, u32 volumeA,
                          BaseBrickPhysicsPrimitiveElement* b, u32 volumeB);
    u32 IsAllowed(const PhysicsCollisionVolume& a, const PhysicsCollisionVolume& b) override
    {
        return IsAllowed(a.element, a.volume, b.element, b.volume);
    }

    // Whether one of the two volumes is a stud shape of a grid point that connects with a
    // planar field of the other element where both stand now.
    static bool IsOnConnectingPoint(PrimitiveElement* a, u32 volumeA, PrimitiveElement* b, u32 volumeB);
    // The scene element a physics element was made for, or null.
    static PrimitiveElement* GetSceneElement(BaseBrickPhysicsPrimitiveElement* element);
    static bool AreOfOnePart(PrimitiveElement* a, PrimitiveElement* b);

protected:
    ~CanConnectPhysicsCollisionCallbackHelper() = default;
};

} // namespace VARO
