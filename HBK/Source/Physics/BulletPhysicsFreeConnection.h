#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnectionFree.h"
#include "Physics/Tolerances.h"

namespace VARO {

// Only the record that two elements belong together: no constraint, nothing held.
class BulletPhysicsFreeConnection : public BaseBrickPhysicsConnectionFree
{
public:
    using BaseBrickPhysicsConnectionFree::BaseBrickPhysicsConnectionFree;

    bool HasConstraint() const { return false; }
    bool HasSpring() const { return false; }
    BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const { return nullptr; }
    u32 Check(const Tolerances&) { return JointCheck::Fulfilled; }
};

} // namespace VARO
