/*
 * Builds the kit's manual hinge solver by passing its arguments to the base solver and keeping the
 * scene in its concrete type for GetKitScene.
 */
#include "Physics/BulletBrickPhysicsManualHingeSolver.h"

#include "Physics/BulletPhysicsScene.h"

namespace VARO {

BulletBrickPhysicsManualHingeSolver::BulletBrickPhysicsManualHingeSolver(
    BulletPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* turned, bool movingSide,
    const BasicArray<ActiveRigidElement>& active, const BasicArray<BaseBrickPhysicsConnectionHelper*>& group)
    : BaseBrickPhysicsManualHingeSolver(scene, turned, movingSide, active, group), kitScene(scene)
{
}

} // namespace VARO
