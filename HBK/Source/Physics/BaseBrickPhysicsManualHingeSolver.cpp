/*
 * Turns a hinge by setting transformations directly instead of letting a joint drive the motion.
 * Change drops the driving joint, takes a snapshot, moves the elements, and then keeps the new
 * pose or restores the old one depending on the collision check.
 */
#include "Physics/BaseBrickPhysicsManualHingeSolver.h"

#include "Base/Geometry/Matrix3D.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"
#include "Physics/LoopGroups.h"

namespace VARO {

// Visits each active element before the elements attached to it.
template <class Action> void BaseBrickPhysicsManualHingeSolver::ForEachMovedElement(Action&& action) const
{
    for (const ActiveRigidElement& record : activeElements)
    {
        action(record.element);
        for (const TransformedElement& entry : record.attached)
            action(entry.element);
    }
}

bool BaseBrickPhysicsManualHingeSolver::Change(float angle, const Vector3* axis, const Vector3* point,
                                               BaseBrickPhysicsConnectionHelper* hingeHelper)
{
    BaseBrickPhysicsScene* scene = GetSimulationScene();
    // The elements are moved by hand here; the driving joint is not needed.
    scene->BeginChange();
    if (hingeHelper)
    {
        hingeHelper->DestroyConstraint();
        hingeHelper->Detach();
    }
    scene->EndChange(false);

    BaseBrickPhysicsRigidElement* moving = GetMovingElement();
    // The driving joint is already gone by now, even though the turn is refused; no element has
    // moved.
    if (!moving || !axis || !point)
        return false;
    Matrix3D turn;
    turn.SetRotation(*axis, angle, Vector3(), *point);
    Matrix3D turned;
    moving->GetTransformation(turned);
    // The turn goes on the right because axis and point are given in the moving element's own
    // frame.
    turned = turned * turn;

    // Taken before anything moves, so that a collision can put every element back.
    const auto snapshot = InterfacePointer<PhysicsSnapshot>::Adopt(CreateSnapshotOf(scene, activeElements));
    ForEachMovedElement(
        [scene](BaseBrickPhysicsRigidElement* element) { scene->PrepareElementMove(element); });
    moving->SetTransformation(turned);
    // Runs after the moving element has its new transformation, which the attached ones follow.
    MoveAttachedAll(activeElements);
    const bool collides = scene->CheckCollision(activeElements);
    if (collides)
        scene->RestoreSnapshot(snapshot.Get());
    // Done after a refused turn as well, since every element was prepared for moving in both
    // cases.
    ForEachMovedElement([scene](BaseBrickPhysicsRigidElement* element) { scene->FreezeElement(element); });
    return !collides;
}

} // namespace VARO
