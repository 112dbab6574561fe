/*
 * Holds the state of a hinge turn and ends the turning when something it depends on goes away. The
 * constructor copies the moved elements and the loop connections, so the solver keeps raw pointers
 * to scene objects. The removal callbacks compare against those pointers and stop the solver on a
 * match, before they can go stale.
 */
#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"

#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

namespace VARO {

BaseBrickPhysicsBaseHingeSolver::BaseBrickPhysicsBaseHingeSolver(
    BaseBrickPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* turned, bool movingSide,
    const BasicArray<ActiveRigidElement>& active, const BasicArray<BaseBrickPhysicsConnectionHelper*>& group)
    : BaseBrickPhysicsSimulationSolver(scene, nullptr), hinge(turned), side(movingSide),
      activeElements(active), loopGroup(group)
{
}

void BaseBrickPhysicsBaseHingeSolver::Pause()
{
    // The scene drops this solver here; nothing of it may be touched afterwards.
    GetSimulationScene()->StopSolver(false);
}

void BaseBrickPhysicsBaseHingeSolver::OnElementRemoved(BaseBrickPhysicsRigidElement* element)
{
    // Stopping has to be the last step, as the scene drops this solver during the call.
    if (Moves(element))
        GetSimulationScene()->StopSolver(false);
}

void BaseBrickPhysicsBaseHingeSolver::OnConnectionRemoved(BaseBrickPhysicsConnectionHelper* connection)
{
    if (connection == hinge || loopGroup.Contains(connection))
        GetSimulationScene()->StopSolver(false);
}

bool BaseBrickPhysicsBaseHingeSolver::Moves(BaseBrickPhysicsRigidElement* element) const
{
    // Hanging elements count as moved too, so removing one of them ends the turn just as removing
    // its carrier does.
    for (const ActiveRigidElement& record : activeElements)
    {
        if (record.element == element)
            return true;
        for (const TransformedElement& entry : record.attached)
            if (entry.element == element)
                return true;
    }
    return false;
}

BaseBrickPhysicsRigidElement* BaseBrickPhysicsBaseHingeSolver::GetMovingElement() const
{
    return side ? hinge->GetFirstElement() : hinge->GetSecondElement();
}

} // namespace VARO
