#pragma once

#include "Base/BasicArray.h"

namespace VARO {

class BulletPhysicsConstraintSpringHelper;

// The spring mirrors that stand in for a solver's connections while it runs; the joint that
// drives the solver finds them here and updates them every step.
class BulletMoveTogetherHingeData
{
public:
    virtual ~BulletMoveTogetherHingeData() = default;

    BasicArray<BulletPhysicsConstraintSpringHelper*>& GetMirrors() { return mirrors; }

protected:
    BasicArray<BulletPhysicsConstraintSpringHelper*> mirrors;
};

} // namespace VARO
