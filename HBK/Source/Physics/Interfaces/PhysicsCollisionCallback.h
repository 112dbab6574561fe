#pragma once


namespace VARO {

// The questions a physics scene asks its caller during a placement test. Not counted.
class PhysicsCollisionCallback
{
protected:
    ~PhysicsCollisionCallback() = default;
};

} // namespace VARO
