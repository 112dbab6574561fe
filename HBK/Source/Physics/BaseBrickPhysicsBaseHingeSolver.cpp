#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"

#include "Physics/Interfaces/BaseBrickPhysicsConnectionHelper.h"
#include "Physics/Interfaces/BaseBrickPhysicsScene.h"

namespace VARO {

BaseBrickPhysicsBaseHingeSolver::BaseBrickPhysicsBaseHingeSolver(
    BaseBrickPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* turned, bool movingSide,
    const BasicArray<ActiveRigidElement>& active, const BasicArray<BaseBrickPhysicsConnectionHelper*>& group)
    : BaseBrickPhysicsSimulationSolver(scene, nullptr), hinge(turned), side(movingSide), activeElements(active),
      loopGroup(group)
{
}

void BaseBrickPhysicsBaseHingeSolver::Pause()
{
    // The scene drops this solver here; nothing of it may be touched afterwards.
    GetSimulationScene()->StopSolver(false);
}

BaseBrickPhysicsRigidElement* BaseBrickPhysicsBaseHingeSolver::GetMovingElement() const
{
    return side ? hinge->GetFirstElement() : hinge->GetSecondElement();
}

} // namespace VARO
