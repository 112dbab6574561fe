#pragma once

#include "Base/Types.h"

namespace VARO {

class BaseBrickPhysicsPrimitiveElement;

// One collision volume of a physics primitive element: its shape index.
struct PhysicsCollisionVolume
{
    BaseBrickPhysicsPrimitiveElement* element = nullptr;
    u32 volume = 0;
};

// The questions a physics scene asks its caller during a placement test. Not counted.
class PhysicsCollisionCallback
{
public:
    // Zero: the contact between the two volumes is a collision; non-zero: it is allowed.
    virtual u32 IsAllowed(const PhysicsCollisionVolume& a, const PhysicsCollisionVolume& b) = 0;
    // True when the caller has given up the element's place during this test: the elements
    // after it need not be tested against it. Lets a test that allows every contact and
    // keeps its own list of refusals stay linear when many elements overlap in one place.
    virtual bool IsRefused(BaseBrickPhysicsPrimitiveElement* /*element*/) { return false; }

protected:
    ~PhysicsCollisionCallback() = default;
};

} // namespace VARO
