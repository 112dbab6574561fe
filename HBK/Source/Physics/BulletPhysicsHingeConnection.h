#pragma once

#include "Physics/BulletPhysicsJointConnection.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHinge.h"

namespace VARO {

// A hinge on the kit: the two elements turn about one shared axis through one point.
class BulletPhysicsHingeConnection
    : public BulletPhysicsJointConnection<BaseBrickPhysicsConnectionHinge, BulletJointKind::Hinge>
{
public:
    using BulletPhysicsJointConnection::BulletPhysicsJointConnection;

    // Turns by delta, wrapped into one turn either way and held within the limits of the
    // attributes; side true turns the first element.
    bool Change(bool side, float delta) override;
    // The same without limits.
    bool ChangeUnlimited(bool side, float delta) override;
    // From the elements' stored transformations, in [-pi, pi].
    float GetAngle() override;
    u32 Check(const Tolerances& tolerances) override { return CheckJoint(tolerances, true); }

    // Where a change by delta from the present angle ends, limits applied.
    float TargetAngle(float delta, bool limited);

private:
    // Turns the side by step through the scene's hinge solver, towards the angle target.
    bool Turn(bool side, float step, float target);
};

} // namespace VARO
