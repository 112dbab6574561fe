#pragma once

#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"

namespace VARO {

// Turns a hinge that lies on no closed loop: the moving side and everything hanging from it
// are turned rigidly, and the turn is undone when it makes them collide.
class BaseBrickPhysicsManualHingeSolver : public BaseBrickPhysicsBaseHingeSolver
{
public:
    using BaseBrickPhysicsBaseHingeSolver::BaseBrickPhysicsBaseHingeSolver;

    bool Change(float angle, const Vector3* axis, const Vector3* point,
                BaseBrickPhysicsConnectionHelper* hingeHelper) override;

private:
    template <class Action> void ForEachMovedElement(Action&& action) const;
};

} // namespace VARO
