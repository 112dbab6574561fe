/*
 * Installs the solvers that move brick elements in the scene, builds the hinges and spring helpers
 * they work with, and draws the scene's joints and parts for debugging. MoveTogether,
 * CreateAnchorSolver and InstallHingeSolver stop the running solver before they make their own and
 * pass it to SetActiveSolver. For a connection, FindLoopGroup fills in the loop and the records of
 * active elements, from which the element on the other side is then taken out. Spring helpers need
 * a pair of calls: BuildConnectionSpringMirrors makes them, RemoveConnectionSpringMirrors deletes
 * them and builds the constraints that are missing.
 */
#include "Physics/BulletPhysicsScene.h"

#include "Physics/BaseBrickPhysicsBaseHingeSolver.h"
#include "Physics/BaseBrickPhysicsSimulationHingeSolver.h"
#include "Physics/BulletAnchorSolver.h"
#include "Physics/BulletBrickPhysicsManualHingeSolver.h"
#include "Physics/BulletBrickPhysicsSimulationHingeSolver.h"
#include "Physics/BulletConnectionJoints.h"
#include "Physics/BulletHingeSolverHinge.h"
#include "Physics/BulletMoveTogetherHinge.h"
#include "Physics/BulletMoveTogetherSolver.h"
#include "Physics/BulletPhysicsConstraintBallSpringHelper.h"
#include "Physics/BulletPhysicsConstraintHingeSpringHelper.h"
#include "Physics/Kit/KitCastOperations.h"
#include "Physics/Kit/KitCollisionGeometry.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/LoopGroups.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/PhysicsConnection.h"
#include "PhysicsInterfaces/SimplePhysicsSceneDebugInfo.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// Deeper contacts are collisions for the solvers.
constexpr double contactDepthLimit = 0.0139;

void TraceSolving(const char* text)
{
    KitMessages::Write(KitMessageChannel::Message, text);
}

Vector3 ToVector(const double v[3])
{
    return Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// Halves the opacity alone, so an alpha of 1 becomes 0.5 while the hue still tells which line it
// is.
Color Faded(Color color)
{
    color.a *= 0.5f;
    return color;
}

// The twelve edges of a box.
void AddBoxEdges(SimplePhysicsSceneDebugInfo& info, const KitBounds& bounds, const Color& color)
{
    const Vector3 low = ToVector(bounds.min);
    const Vector3 high = ToVector(bounds.max);
    // Bits 0, 1 and 2 of the index pick the high x, y and z: corner 5 (binary 101) lies at high x,
    // low y, high z.
    const auto corner = [&](int i) {
        return Vector3(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
    };
    // A line runs only from a corner whose bit is clear to the one with that bit set, so no edge
    // is drawn twice: corner 0 starts three, corner 7 none.
    for (int i = 0; i < 8; ++i)
        for (int bit : {1, 2, 4})
            if (!(i & bit))
                info.AddLine(corner(i), corner(i | bit), color);
}

} // namespace

MoveTogetherPhysicsSolver* BulletPhysicsScene::MoveTogether(
    BaseBrickPhysicsRigidElement* element1, const Vector3& axis1, const Vector3& zeroDirection1,
    const Vector3& point1, BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
    const Vector3& zeroDirection2, const Vector3& point2, PhysicsCollisionCallback* collisions,
    const PhysicsGeometryIdentifier* shapes, s32 shapeCount, PhysicsSolverCallback* callback)
{
    // The running solver ends even when the arguments are refused just below and null is returned.
    StopSolver(false);
    if (!element1 || !element2 || element1 == element2 || element1->GetScene() != this ||
        element2->GetScene() != this)
        return nullptr;
    RefPointer<BulletMoveTogetherSolver> solver = Make<BulletMoveTogetherSolver>(this, callback);
    RefPointer<BulletMoveTogetherHinge> hinge;
    {
        // The scope covers only the making of the hinge and its handover to the solver; it has
        // closed before the loop search starts.
        UpdateScope update(*this);
        hinge = Make<BulletMoveTogetherHinge>(this, element1, axis1, point1, element2, axis2, point2,
                                              collisions, shapes, shapeCount, &solver->GetMirrors(),
                                              zeroDirection1, zeroDirection2);
        solver->SetHinge(hinge.Get());
    }
    TraceSolving("BulletPhysicsScene::MoveTogether: created");

    // The search goes out from element1 and writes straight into the solver's own lists. Element2
    // and the new hinge are taken out afterwards, so the solver sees element2 as not active and
    // the loop group as the other connections only.
    FindLoopGroup(this, hinge.Get(), element1, solver->GetLoopGroup(), solver->GetActiveElements());
    RemoveActiveElement(solver->GetActiveElements(), element2);
    solver->GetLoopGroup().Remove(hinge.Get());
    SetActiveSolver(solver.Get());
    MoveTogetherPhysicsSolver* part = solver->GetMoveTogetherPart();
    // This reference is the caller's to release; the local pointers drop theirs on return.
    part->AddRef();
    return part;
}

// No connection is named here, so there is no loop to search. As in MoveTogether, the returned
// part carries a reference the caller must release.
AnchorPhysicsSolver* BulletPhysicsScene::CreateAnchorSolver(AnchorPhysicsSolverCallback* callback)
{
    StopSolver(false);
    RefPointer<BulletAnchorSolver> solver = Make<BulletAnchorSolver>(this, callback);
    SetActiveSolver(solver.Get());
    AnchorPhysicsSolver* part = solver->GetAnchorPart();
    part->AddRef();
    return part;
}

// Only makes the solver from lists that are already filled; stopping the old one and installing
// this one is left to InstallHingeSolver.
BaseBrickPhysicsBaseHingeSolver*
BulletPhysicsScene::CreateHingeManualSolver(BaseBrickPhysicsConnectionHelper* hinge, bool side,
                                            const BasicArray<ActiveRigidElement>& active,
                                            const BasicArray<BaseBrickPhysicsConnectionHelper*>& loop)
{
    TraceSolving("BulletPhysicsScene::CreateHingeManualSolver.");
    return new BulletBrickPhysicsManualHingeSolver(this, hinge, side, active, loop);
}

BaseBrickPhysicsBaseHingeSolver*
BulletPhysicsScene::CreateHingeSimulateSolver(BaseBrickPhysicsConnectionHelper* hinge, bool side,
                                              const BasicArray<ActiveRigidElement>& active,
                                              const BasicArray<BaseBrickPhysicsConnectionHelper*>& loop)
{
    TraceSolving("BulletPhysicsScene::CreateHingeSimulateSolver.");
    return new BulletBrickPhysicsSimulationHingeSolver(this, hinge, side, active, loop);
}

// An active solver that already serves this helper and side is returned as it stands, so repeated
// calls do not restart it. The cast accepts a simulating solver too, and gives null when no solver
// is active.
BaseBrickPhysicsBaseHingeSolver* BulletPhysicsScene::GetHingeSolver(BaseBrickPhysicsConnectionHelper* helper,
                                                                    bool side)
{
    auto* active = dynamic_cast<BaseBrickPhysicsBaseHingeSolver*>(GetActiveSimulationSolver());
    if (active && active->IsFor(helper, side))
        return active;
    return InstallHingeSolver(helper, side, false);
}

// Stricter than GetHingeSolver: the active solver is kept only if it is a simulation hinge solver.
// Any other is replaced by a simulating one, even if it serves the same helper and side.
BaseBrickPhysicsBaseHingeSolver*
BulletPhysicsScene::GetSimulationHingeSolver(BaseBrickPhysicsConnectionHelper* helper, bool side)
{
    auto* active = dynamic_cast<BaseBrickPhysicsSimulationHingeSolver*>(GetActiveSimulationSolver());
    if (active && active->IsFor(helper, side))
        return active;
    return InstallHingeSolver(helper, side, true);
}

// With side true the helper's first element moves and the second is held; false swaps them. A
// group of exactly one connection gets the manual solver unless simulate is set, while a group of
// three, for example, is simulated either way. The helper must not be null.
BaseBrickPhysicsBaseHingeSolver*
BulletPhysicsScene::InstallHingeSolver(BaseBrickPhysicsConnectionHelper* helper, bool side, bool simulate)
{
    StopSolver(false);
    BaseBrickPhysicsRigidElement* moving = side ? helper->GetFirstElement() : helper->GetSecondElement();
    BaseBrickPhysicsRigidElement* fixed = side ? helper->GetSecondElement() : helper->GetFirstElement();
    BasicArray<BaseBrickPhysicsConnectionHelper*> group;
    BasicArray<ActiveRigidElement> records;
    // The search starts at the moving element; the fixed one is removed from the records before
    // the solver is built from them.
    FindLoopGroup(this, helper, moving, group, records);
    RemoveActiveElement(records, fixed);
    // Without a closed loop the turn needs no simulation.
    BaseBrickPhysicsBaseHingeSolver* solver = simulate || group.GetSize() != 1
                                                  ? CreateHingeSimulateSolver(helper, side, records, group)
                                                  : CreateHingeManualSolver(helper, side, records, group);
    SetActiveSolver(solver);
    return solver;
}

// The hinge is constructed between BeginChange and EndChange, which must stay paired. Without data
// it gets a null mirror list.
RefPointer<BulletHingeSolverHinge> BulletPhysicsScene::BuildHingeSolverHinge(
    BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis, const Vector3& firstZeroDirection,
    const Vector3& firstPoint, BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
    const Vector3& secondZeroDirection, const Vector3& secondPoint, BulletMoveTogetherHingeData* data)
{
    BeginChange();
    RefPointer<BulletHingeSolverHinge> hinge = Make<BulletHingeSolverHinge>(this, first, firstAxis, firstZeroDirection, firstPoint, second, secondAxis,
                                   secondZeroDirection, secondPoint, data ? &data->GetMirrors() : nullptr);
    EndChange(false);
    TraceSolving("BulletPhysicsScene::BuildHingeSolverHinge.");
    return hinge;
}

// Appends a helper for each hinge or ball connection that has no spring yet and passes over other
// types. The helpers are plain allocations held by the out list, so that list has to go through
// RemoveConnectionSpringMirrors.
void BulletPhysicsScene::BuildConnectionSpringMirrors(
    u32 kind, const BasicArray<BaseBrickPhysicsConnectionHelper*>& connections,
    BasicArray<BulletPhysicsConstraintSpringHelper*>& out, BaseBrickPhysicsConnectionHelper* driven)
{
    for (BaseBrickPhysicsConnectionHelper* helper : connections)
    {
        if (helper->HasSpring())
            continue;
        // The driven connection gets its helper with the spring turned off; when driven is null,
        // no connection is exempt.
        const bool spring = helper != driven;
        switch (helper->GetHelperType())
        {
        case PhysicsConnectionType::Hinge:
            out.Append(new BulletPhysicsConstraintHingeSpringHelper(kind, helper, spring));
            TraceSolving(
                "BulletPhysicsScene::BuildConnectionSpringMirrors: BulletPhysicsConstraintHingeSpringHelper "
                "created.");
            break;
        case PhysicsConnectionType::Ball:
            out.Append(new BulletPhysicsConstraintBallSpringHelper(kind, helper, spring));
            TraceSolving(
                "BulletPhysicsScene::BuildConnectionSpringMirrors: BulletPhysicsConstraintBallSpringHelper "
                "created.");
            break;
        default:
            break;
        }
    }
}

// Ends what BuildConnectionSpringMirrors began. The helpers' constraints are all destroyed before
// the first ordinary one is rebuilt, and connections that still have a constraint keep it.
void BulletPhysicsScene::RemoveConnectionSpringMirrors(
    const BasicArray<BaseBrickPhysicsConnectionHelper*>& connections,
    BasicArray<BulletPhysicsConstraintSpringHelper*>& springs)
{
    for (BulletPhysicsConstraintSpringHelper* spring : springs)
    {
        spring->DestroyConstraint();
        spring->Detach();
        delete spring;
    }
    // The list now holds only deleted pointers, so it must be emptied before anyone walks it
    // again.
    springs.Clear();
    for (BaseBrickPhysicsConnectionHelper* helper : connections)
        if (!helper->HasConstraint())
            helper->BuildConstraint();
}

// Resets the dynamics of each recorded element's body; a record without a body is skipped.
void BulletPhysicsScene::ResetRecordBodyMotion(const BasicArray<ActiveRigidElement>& records)
{
    for (const ActiveRigidElement& record : records)
        if (KitPart* part = BulletConnectionJoints::BodyOf(record.element))
            part->ResetDynamics();
}

// A single contact deeper than contactDepthLimit makes this false.
bool BulletPhysicsScene::AreContactsShallow() const
{
    return !universe.HasContactDeeperThan(contactDepthLimit);
}

// Collects lines in three passes over a newly made info: joint frames, part bounds, then joint
// forces and torques.
PhysicsSceneDebugInfo* BulletPhysicsScene::CreateDebugInfo()
{
    auto* info = new SimplePhysicsSceneDebugInfo();
    // A null part counts as not moving, so the joint passes need no check of their own.
    const auto isActive = [](const KitPart* part) { return part && part->IsDynamic(); };
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);

    for (const KitJoint* joint : universe.GetJoints())
    {
        const bool moving = isActive(joint->GetPart(0)) || isActive(joint->GetPart(1));
        const Color primary = moving ? Color(1.0f, 0.0f, 1.0f, 1.0f) : black;
        const Color secondary = moving ? Color(1.0f, 0.0f, 0.0f, 1.0f) : black;
        const bool enabled = joint->HoldsParts();
        for (int index = 0; index < 2; ++index)
        {
            double point[3], axis[3], zeroDirection[3];
            joint->GetWorldFrame(index, point, axis, zeroDirection);
            const Vector3 p = ToVector(point);
            // For unit directions the axis line is 2 long and the zero direction 1.6, which tells
            // them apart even when both are black.
            info->AddLine(p, p + ToVector(axis) * 2.0f, enabled ? primary : Faded(primary));
            info->AddLine(p, p + ToVector(zeroDirection) * (2.0f * 0.8f),
                          enabled ? secondary : Faded(secondary));
        }
    }

    for (const KitPart* part : universe.GetParts())
    {
        // Green is dynamic, black frozen, yellow the rest. Dynamic is tested first, so it wins
        // over frozen.
        const Color color = isActive(part)     ? Color(0.0f, 1.0f, 0.0f, 0.5f)
                            : part->IsFrozen() ? Color(0.0f, 0.0f, 0.0f, 0.5f)
                                               : Color(1.0f, 1.0f, 0.0f, 0.5f);
        for (u32 i = 0; i < part->GetGeometryCount(); ++i)
            AddBoxEdges(*info, KitCastOperations::GetBounds(*part->GetGeometry(i), part->GetTransform()),
                        color);
    }

    const Color darkGrey(0.25f, 0.25f, 0.25f, 1.0f);
    const Color lightGrey(0.75f, 0.75f, 0.75f, 1.0f);
    for (const KitJoint* joint : universe.GetJoints())
    {
        // Part 0's frame is used if that part is dynamic; otherwise part 1's, even when neither
        // moves.
        const int index = isActive(joint->GetPart(0)) ? 0 : 1;
        double point[3], axis[3], zeroDirection[3], force[3], torque[3];
        joint->GetWorldFrame(index, point, axis, zeroDirection);
        joint->GetFeedback(force, torque);
        const Vector3 p = ToVector(point);
        for (const auto& [vector, color] :
             {std::pair{ToVector(force), darkGrey}, std::pair{ToVector(torque), lightGrey}})
        {
            const float magnitude = vector.GetLength();
            // A zero vector has no direction, and the division by its magnitude below would break
            // down.
            if (magnitude <= 0.0f)
                continue;
            const float length = std::min(1000.0f, 0.001f * magnitude);
            info->AddLine(p, p + vector * (length / magnitude), color);
        }
    }
    return info;
}

} // namespace VARO
