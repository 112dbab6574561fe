#pragma once

#include "Physics/BulletPhysicsJointConnection.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionBall.h"

namespace VARO {

// A ball joint on the kit: the two elements keep one point in common and turn about it.
// Its attributes soften the two turns off the axis; without any it holds like a hinge.
class BulletPhysicsBallConnection
    : public BulletPhysicsJointConnection<BaseBrickPhysicsConnectionBall, BulletJointKind::Ball>
{
public:
    using BulletPhysicsJointConnection::BulletPhysicsJointConnection;

    u32 GetBallValue() override { return 0; }
    // Turns the side's element by angle about axis (in its own frame) through the joint
    // point; false beyond a quarter turn either way.
    bool Rotate(bool side, float angle, const Vector3* axis) override;
    // Euler angles of the second side's joint frame against the first's.
    void GetAngles(float* x, float* y, float* z) override;
    u32 Check(const Tolerances& tolerances) override { return CheckJoint(tolerances, false); }
    // The same through the simulating hinge solver, even for the smallest turn.
    bool RotateSimulated(bool side, float angle, const Vector3* axis);

private:
    bool Turn(bool side, float angle, const Vector3& axis, bool simulate);
};

} // namespace VARO
