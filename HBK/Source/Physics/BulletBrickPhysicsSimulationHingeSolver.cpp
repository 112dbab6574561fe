/*
 * Turns a hinge that lies on closed loops by stepping the physics scene until the joints settle,
 * then closing the gap that is left through LoopClosure. Start releases the elements hanging from
 * the loops, builds the spring mirrors and takes a snapshot; each Change drives one turn and
 * either captures that snapshot anew or restores it; Stop undoes the setup and empties the lists.
 * Element records, loop group, mirrors and snapshot are shared by these methods, so Change belongs
 * between Start and Stop.
 */
#include "Physics/BulletBrickPhysicsSimulationHingeSolver.h"

#include "Base/Clock.h"
#include "Physics/BulletHingeSolverHinge.h"
#include "Physics/BulletPhysicsConstraintSpringHelper.h"
#include "Physics/BulletPhysicsScene.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/LoopClosure.h"
#include "Physics/LoopGroups.h"

#include <cmath>
#include <cstdio>

namespace VARO {

namespace {

void Trace(const char* text)
{
    KitMessages::Write(KitMessageChannel::Message, text);
}

// Tells when a drive near its target stops getting nearer: its remaining angle, looked at
// every so many steps, has hardly changed since the last look.
class StallWatch
{
public:
    // The first look compares with 1e9 and so cannot report a stall. With 0.0400 left at one look
    // and 0.0395 at the next, the change of 0.0005 is below standstill and the drive has stalled;
    // with 0.06 left it has not, however still it stands. Change asks only on steps where the
    // loop's joints are fulfilled and the drive has not arrived, so two looks can lie more than 30
    // steps apart.
    bool HasStalled(u32 step, double remaining)
    {
        if (step % lookEvery != 0)
            return false;
        const bool stalled = std::fabs(remaining) < nearTarget && std::fabs(remaining - lastRemaining) < standstill;
        lastRemaining = remaining;
        return stalled;
    }

private:
    static constexpr u32 lookEvery = 30;
    // About three degrees.
    static constexpr double nearTarget = 0.05;
    static constexpr double standstill = 0.001;
    double lastRemaining = 1e9;
};

} // namespace

BulletBrickPhysicsSimulationHingeSolver::BulletBrickPhysicsSimulationHingeSolver(
    BulletPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* turned, bool movingSide,
    const BasicArray<ActiveRigidElement>& active, const BasicArray<BaseBrickPhysicsConnectionHelper*>& group)
    : BaseBrickPhysicsSimulationHingeSolver(scene, turned, movingSide, active, group), kitScene(scene)
{
}

BulletBrickPhysicsSimulationHingeSolver::~BulletBrickPhysicsSimulationHingeSolver()
{
    // Released without Stop (its scene went first): the mirrors still need an owner.
    DeleteMirrors();
}

void BulletBrickPhysicsSimulationHingeSolver::DeleteMirrors()
{
    for (BulletPhysicsConstraintSpringHelper* mirror : mirrors)
    {
        mirror->DestroyConstraint();
        mirror->Detach();
        delete mirror;
    }
    mirrors.Clear();
}

void BulletBrickPhysicsSimulationHingeSolver::Start()
{
    kitScene->BeginChange();
    // Gathers the loop's elements and the attached ones, so that the snapshot covers both kinds
    // when a refused turn is put back.
    BasicArray<BaseBrickPhysicsRigidElement*> moved;
    for (const ActiveRigidElement& record : activeElements)
    {
        kitScene->OnSolverMovedElement(record.element);
        kitScene->PrepareElementMove(record.element);
        moved.Append(record.element);
        // What hangs from the loops rides along by transformation, not by joints.
        for (const TransformedElement& entry : record.attached)
        {
            moved.Append(entry.element);
            kitScene->ReleaseElement(entry.element);
            for (BaseBrickPhysicsConnectionHelper* connection : entry.element->GetConnections())
                connection->DestroyConstraint();
        }
    }
    ResetMissCounters(loopGroup);
    // The turned connection is driven, not held at the angle it is leaving.
    kitScene->BuildConnectionSpringMirrors(1, loopGroup, mirrors, hinge);
    kitScene->EndChange(false);
    snapshot =
        InterfacePointer<PhysicsSnapshot>::Adopt(kitScene->CreateSnapshot(moved.GetData(), moved.GetSize()));
}

void BulletBrickPhysicsSimulationHingeSolver::Stop(bool* /*accept*/)
{
    kitScene->BeginChange();
    for (const ActiveRigidElement& record : activeElements)
    {
        kitScene->OnSolverMovesElement(record.element);
        kitScene->FreezeElement(record.element);
        for (const TransformedElement& entry : record.attached)
        {
            kitScene->FreezeElement(entry.element);
            // The test lets a connection that is reached from more than one element be built just
            // once.
            for (BaseBrickPhysicsConnectionHelper* connection : entry.element->GetConnections())
                if (!connection->HasConstraint())
                    connection->BuildConstraint();
        }
    }
    kitScene->RemoveConnectionSpringMirrors(loopGroup, mirrors);
    kitScene->EndChange(false);
    activeElements.Clear();
    loopGroup.Clear();
    // With the list empty, the destructor's DeleteMirrors finds nothing to delete.
    mirrors.Clear();
    snapshot.Reset();
}

void BulletBrickPhysicsSimulationHingeSolver::OnSnapshotRestored()
{
    // The state just restored becomes the one a refused Change returns to; without a snapshot
    // there is nothing to renew.
    if (snapshot)
        snapshot->Capture();
}

u32 BulletBrickPhysicsSimulationHingeSolver::CheckJoints()
{
    // A zero result lets the search go on; the first other one ends it, mirrors before
    // connections.
    for (BulletPhysicsConstraintSpringHelper* mirror : mirrors)
        if (const u32 result = mirror->Check(tolerances))
            return result;
    for (BaseBrickPhysicsConnectionHelper* connection : loopGroup)
        if (const u32 result = connection->Check(tolerances))
            return result;
    return JointCheck::Fulfilled;
}

bool BulletBrickPhysicsSimulationHingeSolver::LoopGroupHolds()
{
    for (BaseBrickPhysicsConnectionHelper* connection : loopGroup)
        if (connection->Check(tolerances) != JointCheck::Fulfilled)
            return false;
    return true;
}

bool BulletBrickPhysicsSimulationHingeSolver::CloseLoop(BaseBrickPhysicsConnectionHelper* drive)
{
    LoopClosure closure(activeElements);
    closure.AddDrive(drive);
    for (BaseBrickPhysicsConnectionHelper* connection : loopGroup)
        closure.AddConnection(connection);
    const bool closed = closure.Close(closedGap);
    char line[112];
    std::snprintf(line, sizeof line, "BulletBrickPhysicsSimulationHingeSolver::CloseLoop: largest gap %.6f",
                  static_cast<double>(closure.GetLargestGap()));
    Trace(line);
    // A loop that does not close gets nothing applied, and Change then refuses the turn.
    if (closed)
        closure.Apply();
    return closed;
}

bool BulletBrickPhysicsSimulationHingeSolver::Change(float /*angle*/, const Vector3* /*axis*/,
                                                     const Vector3* /*point*/,
                                                     BaseBrickPhysicsConnectionHelper* hingeHelper)
{
    // Another kind of helper is refused before anything is touched, so nothing has to be restored.
    auto* drive = dynamic_cast<BulletHingeSolverHinge*>(hingeHelper);
    if (!drive)
        return false;
    kitScene->BeginChange();
    drive->Start();
    kitScene->EndChange(false);

    bool accepted = false;
    // Switched on again after the loop, which is therefore left by break and not by return.
    kitScene->SetCollisionInStep(false);
    const u64 deadline = Clock::NowMilliseconds() + timeLimitMilliseconds;
    u32 step = 0;
    StallWatch stall;
    // At 1/60 second a step, 1000 steps span about 16.7 simulated seconds, while the deadline
    // counts real time. It is looked at only after a step has been judged, so at least one step is
    // made and a success that comes late still counts.
    while (step < maximumSteps)
    {
        kitScene->StepPhysics(stepTime);
        ++step;
        const u32 result = CheckJoints();
        if (result == JointCheck::Failed)
            break;
        // The drive may come to a standstill just short of its target; the loop's closing
        // takes it the rest of the way.
        if (result == JointCheck::Fulfilled && (drive->Check(tolerances) == JointCheck::Fulfilled ||
                                                stall.HasStalled(step, drive->GetRemainingAngle())) &&
            kitScene->AreContactsShallow())
        {
            Trace("BulletBrickPhysicsSimulationHingeSolver Simulation success");
            accepted = true;
            if (!AllAtRest(activeElements))
                kitScene->ResetRecordBodyMotion(activeElements);
            break;
        }
        if (Clock::NowMilliseconds() > deadline)
        {
            Trace("BulletBrickPhysicsSimulationHingeSolver Simulation stop: time expired");
            break;
        }
        drive->UpdateMirrors();
    }
    lastStepCount = step;
    char line[96];
    std::snprintf(line, sizeof line, "BulletBrickPhysicsSimulationHingeSolver::Change: stepped %u iterations",
                  step);
    Trace(line);
    kitScene->SetCollisionInStep(true);

    kitScene->BeginChange();
    // A refused turn passes through here as well and is wound up in the same way; the restore at
    // the end puts it back.
    for (const ActiveRigidElement& record : activeElements)
    {
        TakeBodyPose(record.element);
        kitScene->OnSolverMovesElement(record.element);
    }
    // What the simulation leaves within the tolerances is closed before it is kept, so the
    // next turn starts from a closed loop.
    if (accepted && !CloseLoop(drive))
        accepted = false;
    // The drive is taken down only after CloseLoop has worked with it. The attached elements
    // follow next, so that they go by the closed loop and the collision check comes after their
    // move.
    drive->DestroyConstraint();
    drive->Detach();
    for (const ActiveRigidElement& record : activeElements)
        MoveAttached(record);
    if (accepted && kitScene->CheckCollision(activeElements))
        accepted = false;
    // Every connection of the loops must hold before the new state becomes the restore point.
    if (accepted && !LoopGroupHolds())
        accepted = false;
    // Stop gets the verdict's address, so the branch below goes by what it holds after this call.
    drive->Stop(&accepted);
    for (const ActiveRigidElement& record : activeElements)
        kitScene->OnSolverMovedElement(record.element);
    kitScene->EndChange(false);

    if (accepted)
    {
        snapshot->Capture();
        // The loop's joints hold where this turn left them, not where the first one began.
        for (BulletPhysicsConstraintSpringHelper* mirror : mirrors)
            mirror->HoldPresentPose();
    }
    else
        kitScene->RestoreSnapshot(snapshot.Get());
    return accepted;
}

} // namespace VARO
