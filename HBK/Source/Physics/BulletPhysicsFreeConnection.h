#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnectionFree.h"
#include "Physics/Tolerances.h"

namespace VARO {

// Only the record that two elements belong together: no constraint, nothing held.
class BulletPhysicsFreeConnection : public BaseBrickPhysicsConnectionFree
{
public:
    using BaseBrickPhysicsConnectionFree::BaseBrickPhysicsConnectionFree;

    bool HasConstraint() const override { return false; }
    bool HasSpring() const override { return false; }
    BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const override { return nullptr; }
    u32 Check(const Tolerances&) override { return JointCheck::Fulfilled; }
};

} // namespace VARO
