/*
 * Answers placement questions from scripted fields and writes down what solvers and callers ask of
 * it. The insertion, hit and cast tests share the collides flag and a counter, and element
 * insertion also runs the scripted contacts past the callback. Motion requests end up in the
 * moving and frozen lists. It can make a fake anchor solver and install it as the active one, and
 * its snapshots are restored by setting each element's transformation again.
 */
#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Vector3.h"
#include "Base/RefPointer.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"
#include "PhysicsInterfaces/PhysicsProgressCallback.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "Support/FakePhysics/FakeAnchorSolver.h"
#include "Support/FakePhysics/FakeSnapshot.h"

#include <utility>
#include <vector>

namespace VARO::Testing {

// A physics scene that finds no collision unless told to (collides), records the body
// modes the solvers ask for, and keeps scenery in a list.
class FakePhysicsScene : public BaseBrickPhysicsScene
{
public:
    using BaseBrickPhysicsScene::BaseBrickPhysicsScene;

    void* GetUniverse() override { return nullptr; }
    PhysicsSceneDebugInfo* CreateDebugInfo() override { return nullptr; }
    void SetSharedGeometryMargin(bool shrink) override { sharedMarginShrunk = shrink; }
    // Offers the scripted contacts to the callback first (one it refuses collides), then
    // reports progress after every element.
    PlacementTest TestInsertPrimitiveElements(u32 count, BaseBrickPhysicsPrimitiveElement* const*,
                                              const Matrix3D*, PhysicsCollisionCallback* callback,
                                              PhysicsProgressCallback* progress) override
    {
        ++collisionTests;
        for (const std::pair<PhysicsCollisionVolume, PhysicsCollisionVolume>& contact : contacts)
        {
            // A zero answer means the contact is not allowed, and the first such contact ends the
            // test. Without a callback the contacts have no effect, and only the collides flag can
            // block the placement.
            if (callback && callback->IsAllowed(contact.first, contact.second) == 0)
                return PlacementTest::Collides;
        }
        if (collides)
            return PlacementTest::Collides;
        // Reached only when nothing collided, so a blocked placement reports no progress. With
        // three elements and a callback that refuses at index 1, Progress is called for 0 and 1
        // and the result is Stopped. Without a progress callback the loop is skipped.
        for (u32 i = 0; progress && i < count; ++i)
        {
            if (!progress->Progress(i, count))
                return PlacementTest::Stopped;
        }
        return PlacementTest::Free;
    }
    bool TestInsertScene(PhysicsScene*, const Matrix3D&, PhysicsCollisionCallback*) override
    {
        ++collisionTests;
        // True means the place is free, the reverse of the collides flag; HitTest and
        // TestCastPrimitiveElement answer in the same sense.
        return !collides;
    }
    // Beginning and ending a hit test do nothing and are not counted; each HitTest between them
    // adds one to collisionTests.
    bool BeginHitTest(PhysicsScene*) override { return true; }
    bool HitTest(const Matrix3D&, PhysicsCollisionCallback*) override
    {
        ++collisionTests;
        return !collides;
    }
    bool EndHitTest() override { return true; }
    bool TerrainCastScene(const Matrix3D&, const Vector3&, float*, bool) override { return false; }
    bool TestCastPrimitiveElement(PhysicsPrimitiveElement*, const Vector3&,
                                  PhysicsCollisionCallback*) override
    {
        ++collisionTests;
        return !collides;
    }
    PhysicsSnapshot* CreateSnapshot(BaseBrickPhysicsRigidElement* const* members, u32 memberCount) override
    {
        auto* snapshot = new FakeSnapshot(this, members, memberCount);
        // Made known to the scene before it captures, so the snapshot is already registered when
        // it reads the elements.
        AddSnapshot(snapshot);
        snapshot->Capture();
        return snapshot;
    }
    MoveTogetherPhysicsSolver* MoveTogether(BaseBrickPhysicsRigidElement*, const Vector3&, const Vector3&,
                                            const Vector3&, BaseBrickPhysicsRigidElement*, const Vector3&,
                                            const Vector3&, const Vector3&, PhysicsCollisionCallback*,
                                            const PhysicsGeometryIdentifier*, s32,
                                            PhysicsSolverCallback*) override
    {
        return nullptr;
    }
    // None unless makesAnchorSolvers; then a fake one that runs as the active solver.
    AnchorPhysicsSolver* CreateAnchorSolver(AnchorPhysicsSolverCallback* callback) override
    {
        // Refused before StopSolver, so a scene that makes no anchor solvers leaves a running
        // solver alone.
        if (!makesAnchorSolvers)
            return nullptr;
        // Whatever solver is running is stopped before the new one takes its place as the active
        // solver.
        StopSolver(false);
        RefPointer<FakeAnchorSolver> solver = Make<FakeAnchorSolver>(this, callback);
        SetActiveSolver(solver.Get());
        lastAnchorSolver = solver.Get();
        AnchorPhysicsSolver* part = solver->GetAnchorPart();
        // This count is the caller's. The local RefPointer gives up its own at the end of the
        // method, leaving the active solver entry and the caller to keep the solver alive.
        part->AddRef();
        return part;
    }
    void AddSceneryElement(PhysicsSceneryElement* element, const Matrix3D&, u32) override
    {
        // Listed as a plain pointer, with the transformation and the number ignored; whoever adds
        // the element keeps it alive until it is removed.
        scenery.Append(element);
    }
    void RemoveSceneryElement(PhysicsSceneryElement* element) override { scenery.Remove(element); }
    u32 CountSceneryElements(u32) override { return scenery.GetSize(); }
    PhysicsSceneryElement* GetSceneryElement(u32 index, u32) override
    {
        // An index past the end answers null instead of reading beyond the list. The second
        // argument is ignored here, as it is in the count, so the two agree.
        return index < scenery.GetSize() ? scenery[index] : nullptr;
    }
    void SetGravity(const Vector3& newGravity) override { gravity = newGravity; }
    // Added at most once, so enabling an element twice still needs a single freeze or release to
    // take it off the list.
    void EnableElementMotion(BaseBrickPhysicsRigidElement* element) override { moving.AppendUnique(element); }
    void PrepareElementMove(BaseBrickPhysicsRigidElement*) override {}
    void FreezeElement(BaseBrickPhysicsRigidElement* element) override
    {
        moving.Remove(element);
        // Appended every time, so freezing an element twice lists it twice. Nothing here takes
        // entries out again: the list is a record of freeze requests, not of what is frozen now.
        frozen.Append(element);
    }
    void ReleaseElement(BaseBrickPhysicsRigidElement* element) override { moving.Remove(element); }
    void RestoreSnapshot(PhysicsSnapshot* snapshot) override
    {
        // The cast is unchecked, so the snapshot has to be a FakeSnapshot, such as CreateSnapshot
        // makes.
        auto* fake = static_cast<FakeSnapshot*>(snapshot);
        // Stops at the shorter list: with three elements and two captured transformations, the
        // third element stays where it is.
        for (u32 i = 0; i < fake->elements.GetSize() && i < fake->transformations.GetSize(); ++i)
            fake->elements[i]->SetTransformation(fake->transformations[i]);
    }

    bool collides = false;
    bool makesAnchorSolvers = false;
    // The last anchor solver made; it lives while it is the active solver.
    FakeAnchorSolver* lastAnchorSolver = nullptr;
    // Contacts every placement test offers to its callback.
    std::vector<std::pair<PhysicsCollisionVolume, PhysicsCollisionVolume>> contacts;
    // Counts the tests asked for, whatever their outcome, so a test can check that a placement was
    // examined at all.
    u32 collisionTests = 0;
    bool sharedMarginShrunk = false;
    Vector3 gravity;
    BasicArray<BaseBrickPhysicsRigidElement*> moving;
    BasicArray<BaseBrickPhysicsRigidElement*> frozen;
    BasicArray<PhysicsSceneryElement*> scenery;
};

} // namespace VARO::Testing
