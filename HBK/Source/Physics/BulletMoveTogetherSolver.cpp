/*
 * Runs a move-together from start to finish as a stepped simulation. Start prepares the moving
 * elements, puts spring mirrors in place of the loop connections and takes a snapshot.
 * StepSimulation then advances the physics, judges joints, contacts and rest, and lets the hinge
 * drive itself and the damping decay. Stop removes the hinge, decides on collisions, puts the
 * connections back and restores the snapshot if the result is rejected. The hinge, loop group and
 * active elements must be filled in before Start, and Stop empties them again.
 */
#include "Physics/BulletMoveTogetherSolver.h"

#include "Physics/BulletConnectionJoints.h"
#include "Physics/BulletMoveTogetherHinge.h"
#include "Physics/BulletPhysicsConstraintSpringHelper.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/LoopGroups.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

#include <algorithm>

namespace VARO {

namespace {

void TraceBulletMoveTogetherSolver(const char* text)
{
    KitMessages::Write(KitMessageChannel::Message, text);
}

// Each record's element followed by its attached elements.
template <class Visit> void ForEachMoved(const BasicArray<ActiveRigidElement>& records, Visit visit)
{
    for (const ActiveRigidElement& record : records)
    {
        visit(record.element);
        for (const TransformedElement& entry : record.attached)
            visit(entry.element);
    }
}

} // namespace

BulletMoveTogetherSolver::BulletMoveTogetherSolver(BulletPhysicsScene* scene, PhysicsSolverCallback* callback)
    : BaseBrickPhysicsSimulationSolver(scene, callback), kitScene(scene)
{
}

BulletMoveTogetherSolver::~BulletMoveTogetherSolver()
{
    // Released without Stop (its scene went first): the mirrors still need an owner.
    DeleteMirrors();
}

void BulletMoveTogetherSolver::DeleteMirrors()
{
    // The list holds plain pointers, so each mirror is taken out of the simulation before it is
    // deleted. After a normal Stop the list is already empty and nothing is deleted twice.
    for (BulletPhysicsConstraintSpringHelper* mirror : mirrors)
    {
        mirror->DestroyConstraint();
        mirror->Detach();
        delete mirror;
    }
    mirrors.Clear();
}

u32 BulletMoveTogetherSolver::AnswerSolverInterface(const InterfaceId& id, void** out)
{
    // Only the move-together interface is answered here; other ids go on to the base class.
    if (AnswerInterface<MoveTogetherPhysicsSolver>(id, GetMoveTogetherPart(), out))
        return InterfaceResult::Ok;
    return BaseBrickPhysicsSimulationSolver::AnswerSolverInterface(id, out);
}

void BulletMoveTogetherSolver::SetHinge(BulletMoveTogetherHinge* newHinge)
{
    hinge = newHinge;
}

// The turns are damped as much as the moves: nothing else stops a body turning freely
// about the closed hinge on Bullet, and it would never come to rest.
void BulletMoveTogetherSolver::SetMovingDamping(double value)
{
    // Remembered apart from the bodies, because the decay in StepSimulation works from this value.
    // Elements without a body are passed over.
    damping = value;
    ForEachMoved(activeElements, [value](BaseBrickPhysicsRigidElement* element) {
        if (KitPart* part = BulletConnectionJoints::BodyOf(element))
            part->SetViscousDamping(value, value);
    });
}

void BulletMoveTogetherSolver::Start()
{
    kitScene->BeginChange();
    BasicArray<BaseBrickPhysicsRigidElement*> moved;
    ForEachMoved(activeElements, [&](BaseBrickPhysicsRigidElement* element) {
        // Preparation and collection share one pass, so the snapshot covers exactly the elements
        // that were prepared.
        kitScene->PrepareElementMove(element);
        moved.Append(element);
    });
    SetMovingDamping(startDamping);
    ResetMissCounters(loopGroup);
    // Fills the mirror list that the hinge updates through its own pointer and that CheckJoints
    // reads.
    kitScene->BuildConnectionSpringMirrors(0, loopGroup, mirrors, hinge.Get());
    kitScene->GetKitUniverse().SetAutomaticSleeping(true);
    if (hinge)
        hinge->DisableShapes();
    stepCount = 0;
    settledMisses = 0;
    kitScene->EndChange(false);
    // Adopt takes over the reference that CreateSnapshot returns, so it is not counted twice.
    snapshot =
        InterfacePointer<PhysicsSnapshot>::Adopt(kitScene->CreateSnapshot(moved.GetData(), moved.GetSize()));
}

u32 BulletMoveTogetherSolver::CheckJoints()
{
    for (BulletPhysicsConstraintSpringHelper* mirror : mirrors)
        if (const u32 result = mirror->Check(tolerances))
            return result;
    for (BaseBrickPhysicsConnectionHelper* connection : loopGroup)
        if (const u32 result = connection->Check(tolerances))
            return result;
    return JointCheck::Fulfilled;
}

u32 BulletMoveTogetherSolver::StepSimulation(float /*timeStep*/)
{
    // Without a hinge there is nothing to close, so the run is rejected before the physics moves.
    if (!hinge)
        return SolverStatus::Rejected;
    // Advances by the fixed sixtieth of a second, whatever time step the caller passes.
    kitScene->StepPhysics(stepTime);
    const u32 result = CheckJoints();
    if (result == JointCheck::Failed)
        return SolverStatus::Rejected;
    // The counter rises at the end of a step, so it reads 0, 1 and 2 in the first three; rest
    // counts from the third on. Bodies that have barely begun to move would otherwise pass as
    // settled.
    const bool settled = AllAtRestWithAttached(activeElements) && stepCount > 1;
    if (result == JointCheck::Fulfilled && hinge->Check(tolerances) == JointCheck::Fulfilled &&
        kitScene->AreContactsShallow())
    {
        if (settled)
        {
            TraceBulletMoveTogetherSolver("BulletMoveTogetherSolver::StepSimulation Simulation succeeded");
            return SolverStatus::Accepted;
        }
        TraceBulletMoveTogetherSolver(
            "BulletMoveTogetherSolver::StepSimulation Simulation satisfied but not at rest");
        // Only misses in unbroken succession count, so a step that is fulfilled or still moving
        // starts the count afresh.
        settledMisses = 0;
    }
    else if (settled)
    {
        // The old value is compared: 50 settled misses in a row are let through with values 0 to
        // 49, and the 51st sees 50 and rejects.
        if (settledMisses++ >= maximumSettledMisses)
        {
            TraceBulletMoveTogetherSolver("BulletMoveTogetherSolver::StepSimulation Simulation failed");
            return SolverStatus::Rejected;
        }
    }
    else
    {
        TraceBulletMoveTogetherSolver(
            "BulletMoveTogetherSolver::StepSimulation Simulation not satisfied and not at rest");
        settledMisses = 0;
    }
    // Drive follows the checks, so a hinge that locks now is first judged after the next physics
    // step.
    hinge->Drive(stepTime);
    // Decays as 5, 4.75, 4.51 and so on, reaching the floor of 0.01 at the 122nd locked step,
    // about two simulated seconds. High damping calms the approach; lowering it lets the closed
    // joint swing into line.
    if (hinge->IsLocked())
        SetMovingDamping(std::max(damping * dampingDecay, minimumDamping));
    SyncTransformations(activeElements);
    ++stepCount;
    return SolverStatus::Running;
}

void BulletMoveTogetherSolver::Stop(bool* accept)
{
    kitScene->BeginChange();
    // Bullet does not test a resting body against a static one: the bodies wake before the
    // collision checks below.
    kitScene->GetKitUniverse().SetAutomaticSleeping(false);
    if (hinge)
    {
        // The driving joint goes first, so it no longer ties the two elements together during the
        // checks; the object itself is still needed for Finish.
        hinge->DestroyConstraint();
        hinge->Detach();
    }
    SyncTransformations(activeElements);
    // The studs a correct placement puts into the other part are allowed, as placement
    // allows them, not only those of the one grid point that was pulled together.
    if (*accept && kitScene->CheckCollision(activeElements, hinge ? hinge->GetCollisionCallback() : nullptr))
        *accept = false;
    // Called for rejected runs as well, since it switches the shapes' collisions back on; it may
    // turn acceptance into rejection but not the reverse.
    if (hinge)
        hinge->Finish(accept);
    kitScene->RemoveConnectionSpringMirrors(loopGroup, mirrors);
    ForEachMoved(activeElements, [this](BaseBrickPhysicsRigidElement* element) {
        element->ClearDamping();
        kitScene->FreezeElement(element);
    });
    kitScene->EndChange(false);
    // Comes after the mirrors are gone, the bodies frozen and the change closed, and before the
    // snapshot is released below.
    if (!*accept && snapshot)
        kitScene->RestoreSnapshot(snapshot.Get());
    // Dropping the hinge, lists and snapshot lets a later run start empty and leaves the
    // destructor no mirrors to delete.
    hinge = nullptr;
    activeElements.Clear();
    loopGroup.Clear();
    mirrors.Clear();
    snapshot.Reset();
}

void BulletMoveTogetherSolver::OnElementRemoved(BaseBrickPhysicsRigidElement* element)
{
    // The hinge's elements are tested separately because one of them may be standing still and so
    // be absent from the active list.
    bool involved = hinge && (hinge->GetFirstElement() == element || hinge->GetSecondElement() == element);
    ForEachMoved(activeElements, [&](BaseBrickPhysicsRigidElement* moved) { involved |= moved == element; });
    if (involved)
        kitScene->StopSolver(false);
}

void BulletMoveTogetherSolver::OnConnectionRemoved(BaseBrickPhysicsConnectionHelper* connection)
{
    if (loopGroup.Contains(connection))
        kitScene->StopSolver(false);
}

void BulletMoveTogetherSolver::Pause()
{
    // A run cannot be suspended and resumed: pausing ends it with the same call as losing an
    // element.
    kitScene->StopSolver(false);
}

} // namespace VARO
