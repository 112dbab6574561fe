#pragma once

#include "PhysicsInterfaces/PhysicsConnection.h"

namespace VARO {

class PhysicsBallConnection : public PhysicsConnection
{
public:
    static const InterfaceId& GetInterfaceId();

    // Kept for the order of operations; answers 0.
    virtual u32 GetBallValue() = 0;
    // Turns the side's element by angle about axis (in the moving element's frame).
    virtual bool Rotate(bool side, float angle, const Vector3* axis) = 0;
    virtual void GetAngles(float* x, float* y, float* z) = 0;
};

} // namespace VARO
