#pragma once

#include "Physics/BulletPhysicsJointConnection.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionSlideHinge.h"

namespace VARO {

// A slide hinge on the kit: the second element turns about and slides along the first's
// axis.
class BulletPhysicsSlideHingeConnection
    : public BulletPhysicsJointConnection<BaseBrickPhysicsConnectionSlideHinge, BulletJointKind::SlideHinge>
{
public:
    using BulletPhysicsJointConnection::BulletPhysicsJointConnection;

    // The solvers never wait for a slide hinge.
    u32 Check(const Tolerances&) override { return JointCheck::Fulfilled; }
};

} // namespace VARO
