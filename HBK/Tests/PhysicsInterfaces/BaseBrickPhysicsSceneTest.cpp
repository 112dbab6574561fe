/*
 * Exercises the bookkeeping of the physics scene against fake elements, joints and solvers: when
 * bodies are built, what the solver is told and what stays in the lists. Changes inside a bracket
 * only mark elements dirty, and the outermost end builds them. The fakes count their builds and
 * write solver and callback calls into a shared journal, so the tests can compare both the number
 * and the exact order of calls. Later tests follow a solver from its installation through its
 * steps to its stop, and a snapshot from its creation to its death.
 */
#include "PhysicsInterfaces/BaseBrickPhysicsAnimatingSolver.h"
#include "Support/FakePhysics/FakeBrickPhysics.h"
#include "Support/FakePhysics/FakeSolver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using Journal = std::vector<std::string>;

class BaseBrickPhysicsSceneTest : public ::testing::Test
{
protected:
    // The static_cast checks nothing; it holds only as long as FakeBrickPhysics makes its scenes
    // as FakePhysicsScene.
    FakePhysicsScene& Scene() { return *static_cast<FakePhysicsScene*>(scene.Get()); }

    FakeRigidElement* NewElement()
    {
        auto* element = static_cast<FakeRigidElement*>(physics->CreateRigidElement());
        // Adopt takes over the reference the element was created with, so the raw pointer returned
        // here stays valid while the fixture lives.
        elements.push_back(InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(element));
        return element;
    }

    BaseBrickPhysicsPrimitiveElement* NewPrimitive()
    {
        primitives.push_back(InterfacePointer<BaseBrickPhysicsPrimitiveElement>::Adopt(
            physics->CreatePrimitiveElement(nullptr, 0, PhysicsElementDescription())));
        return primitives.back().Get();
    }

    // Installs a new fake solver that writes into journal; the scene keeps the only reference.
    FakeSolver* InstallSolver(PhysicsSolverCallback* callback = nullptr)
    {
        auto* solver = new FakeSolver(&Scene(), callback, &journal);
        // Installing starts the solver at once, so its start lines are already in the journal on
        // return; tests that look at later calls clear the journal first.
        Scene().SetActiveSolver(solver);
        return solver;
    }

    // First, so that solvers dying with the scene can still write to it.
    Journal journal;
    // Must stand before scene, whose initializer calls it: members are initialized in the order
    // they are declared.
    InterfacePointer<FakeBrickPhysics> physics = InterfacePointer<FakeBrickPhysics>::Adopt(new FakeBrickPhysics);
    InterfacePointer<BaseBrickPhysicsScene> scene =
        InterfacePointer<BaseBrickPhysicsScene>::Adopt(physics->CreatePhysicsScene(nullptr));
    std::vector<InterfacePointer<BaseBrickPhysicsPrimitiveElement>> primitives;
    // Destroyed first, since members die in reverse order: elements, primitives, scene, physics
    // and finally the journal.
    std::vector<InterfacePointer<BaseBrickPhysicsRigidElement>> elements;
};

TEST_F(BaseBrickPhysicsSceneTest, NestedBracketsPauseOnceAtTheOuterBeginAndFlushOnceAtTheOuterEnd)
{
    InstallSolver();
    FakeRigidElement* element = NewElement();
    journal.clear();

    Scene().BeginUpdate();
    Scene().BeginUpdate();
    Scene().AddRigidElement(element, Matrix3D());
    element->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    element->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    // The element arrived and then gained two primitives, yet three reasons to be dirty give one
    // entry.
    EXPECT_EQ(Scene().GetDirtyElements().GetSize(), 1u);
    Scene().EndUpdate();
    // The inner end builds nothing, because one bracket is still open.
    EXPECT_EQ(element->buildCount, 0u);
    Scene().EndUpdate();

    EXPECT_EQ(element->buildCount, 1u);
    EXPECT_TRUE(element->hasBody);
    EXPECT_FALSE(element->IsDirty());
    EXPECT_TRUE(Scene().GetDirtyElements().IsEmpty());
    // Two begins give one Pause, and all the changes together give one OnStructureChanged at the
    // end; the arrival of the element is reported on its own in between.
    EXPECT_EQ(journal, (Journal{"solver Pause", "solver OnElementAdded", "solver OnStructureChanged 1 0"}));
}

TEST_F(BaseBrickPhysicsSceneTest, ChangeBracketsTellTheSolverOnlyWhenAsked)
{
    InstallSolver();
    FakeRigidElement* element = NewElement();
    Scene().AddRigidElement(element, Matrix3D());
    journal.clear();

    Scene().BeginChange();
    element->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    Scene().EndChange(false);
    // The body is built all the same; passing false only withholds the message to the solver.
    EXPECT_EQ(element->buildCount, 1u);
    EXPECT_TRUE(journal.empty());

    Scene().BeginChange();
    element->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    Scene().EndChange(true);
    EXPECT_EQ(element->buildCount, 2u);
    // The journal has no Pause line here, so a change bracket, unlike an update bracket, does not
    // pause the solver.
    EXPECT_EQ(journal, (Journal{"solver OnStructureChanged 1 0"}));
}

TEST_F(BaseBrickPhysicsSceneTest, AnElementAddedAndRemovedInOneBracketIsNeverBuilt)
{
    FakeRigidElement* element = NewElement();
    Scene().BeginUpdate();
    Scene().AddRigidElement(element, Matrix3D());
    element->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    // Leaving the scene must also end the wait for a build, or the outer end would build a body
    // for an element that has no scene.
    Scene().RemoveRigidElement(element);
    Scene().EndUpdate();

    EXPECT_EQ(element->buildCount, 0u);
    EXPECT_EQ(element->GetScene(), nullptr);
    EXPECT_TRUE(Scene().GetElements().IsEmpty());
}

TEST_F(BaseBrickPhysicsSceneTest, PrimitivesComeAndGoAndTheBodyFollowsAtTheFlush)
{
    FakeRigidElement* element = NewElement();
    BaseBrickPhysicsPrimitiveElement* primitive = NewPrimitive();
    Matrix3D placement;
    placement.SetTranslation(Vector3(1, 2, 3));

    Scene().BeginUpdate();
    Scene().AddRigidElement(element, Matrix3D());
    element->AddPrimitiveElement(primitive, placement);
    Scene().EndUpdate();
    EXPECT_EQ(primitive->GetRigidElement(), element);
    EXPECT_EQ(static_cast<FakePrimitiveElement*>(primitive)->placementInRigid, placement);
    EXPECT_TRUE(element->hasBody);

    Scene().BeginUpdate();
    element->RemovePrimitiveElement(primitive);
    Scene().EndUpdate();
    EXPECT_EQ(primitive->GetRigidElement(), nullptr);
    // With its last primitive gone the element loses its body at the flush, though it is still in
    // the scene.
    EXPECT_FALSE(element->hasBody);

    // Detached, the element has no scene; attached again it is dirty again.
    Scene().RemoveRigidElement(element);
    EXPECT_EQ(element->GetScene(), nullptr);
    Matrix3D moved;
    moved.SetTranslation(Vector3(0, 5, 0));
    Scene().AddRigidElement(element, moved);
    // No bracket was open when the element was added, so nothing has built it yet and it waits on
    // the dirty list.
    EXPECT_TRUE(element->IsDirty());
    EXPECT_TRUE(Scene().GetDirtyElements().Contains(element));
    Matrix3D stored;
    element->GetTransformation(stored);
    EXPECT_EQ(stored, moved);
    Scene().RemoveRigidElement(element);
}

TEST_F(BaseBrickPhysicsSceneTest, ConnectionsAreBuiltAfterTheElementsTheyJoin)
{
    FakeRigidElement* first = NewElement();
    FakeRigidElement* second = NewElement();
    Scene().BeginUpdate();
    Scene().AddRigidElement(first, Matrix3D());
    Scene().AddRigidElement(second, Matrix3D());
    // Nothing adds the hinge to the scene by hand: creating it between two attached elements is
    // enough, and it waits for the flush as they do.
    auto hinge = InterfacePointer<PhysicsHingeConnection>::Adopt(physics->CreateHingeConnection(
        first, Vector3(0, 1, 0), Vector3(), Vector3(), second, Vector3(0, 1, 0), Vector3(), Vector3()));
    auto* fakeHinge = static_cast<FakeHingeConnection*>(hinge.Get());
    EXPECT_TRUE(fakeHinge->IsPending());
    Scene().EndUpdate();

    EXPECT_EQ(fakeHinge->buildCount, 1u);
    EXPECT_FALSE(fakeHinge->IsPending());
    // The element has no primitives and still counts one build: buildCount counts builds, not
    // bodies.
    EXPECT_EQ(first->buildCount, 1u);
    // The joint is released while both its elements are still in the scene; the tests here keep
    // this order wherever they use joints.
    hinge.Reset();
    Scene().RemoveRigidElement(first);
    Scene().RemoveRigidElement(second);
}

// Emptying a large scene removes elements and joints in bulk: each is detached at once, the
// lists lose them together, the rest keep their order, and an element removed and added
// again in between is listed once.
TEST_F(BaseBrickPhysicsSceneTest, ABulkRemovalDropsTheRemovedTogetherAndKeepsTheOrderOfTheRest)
{
    std::vector<BaseBrickPhysicsRigidElement*> made;
    Scene().BeginUpdate();
    for (int i = 0; i < 5; ++i)
    {
        made.push_back(NewElement());
        Scene().AddRigidElement(made.back(), Matrix3D());
        made.back()->AddPrimitiveElement(NewPrimitive(), Matrix3D());
    }
    // Takes two indexes into made. The caller gets the only reference, so resetting the pointer
    // ends the joint.
    auto joint = [&](int a, int b) {
        return InterfacePointer<PhysicsHingeConnection>::Adopt(physics->CreateHingeConnection(
            made[a], Vector3(0, 1, 0), Vector3(), Vector3(), made[b], Vector3(0, 1, 0), Vector3(), Vector3()));
    };
    auto outer = joint(0, 4);
    auto inner = joint(1, 3);
    auto* outerHelper = static_cast<FakeHingeConnection*>(outer.Get());

    // The bulk removal opens and closes inside the update bracket, so the lists are settled before
    // the outer end builds what is left.
    Scene().BeginBulkRemoval();
    // Ends the joint between elements 1 and 3 before those two are removed.
    inner.Reset();
    Scene().RemoveRigidElement(made[1]);
    Scene().RemoveRigidElement(made[3]);
    EXPECT_EQ(made[1]->GetScene(), nullptr) << "detached at once";
    Scene().RemoveRigidElement(made[2]);
    Scene().AddRigidElement(made[2], Matrix3D());
    Scene().EndBulkRemoval();
    Scene().EndUpdate();

    // A copy, because the loop at the end removes elements from the scene while it walks this
    // list.
    const std::vector<BaseBrickPhysicsRigidElement*> listed(Scene().GetElements().begin(),
                                                            Scene().GetElements().end());
    // From 0 1 2 3 4 the removals take out 1 and 3; element 2 lost its place by leaving and
    // returning, so it now comes after 4.
    EXPECT_EQ(listed, (std::vector<BaseBrickPhysicsRigidElement*>{made[0], made[4], made[2]}));
    ASSERT_EQ(Scene().GetHelpers().GetSize(), 1u);
    EXPECT_EQ(Scene().GetHelpers()[0], outerHelper);
    EXPECT_EQ(static_cast<FakeRigidElement*>(made[1])->buildCount, 0u) << "removed before the flush";
    // Added twice but built once, since both additions fall into the same update bracket.
    EXPECT_EQ(static_cast<FakeRigidElement*>(made[2])->buildCount, 1u);
    EXPECT_EQ(outerHelper->buildCount, 1u);
    outer.Reset();
    for (BaseBrickPhysicsRigidElement* element : listed)
        Scene().RemoveRigidElement(element);
}

// A solver stopped while a bulk removal is open (it moved a removed element) and whatever
// its callback restores see the lists without the removed elements.
TEST_F(BaseBrickPhysicsSceneTest, ASolverStoppedDuringABulkRemovalFindsTheRemovedGone)
{
    FakeRigidElement* removed = NewElement();
    FakeRigidElement* kept = NewElement();
    Scene().AddRigidElement(removed, Matrix3D());
    Scene().AddRigidElement(kept, Matrix3D());
    InstallSolver();

    Scene().BeginBulkRemoval();
    Scene().RemoveRigidElement(removed);
    Scene().StopSolver(false);
    // Copied before EndBulkRemoval, because the point is what the list shows while the bulk
    // removal is still open.
    const std::vector<BaseBrickPhysicsRigidElement*> listed(Scene().GetElements().begin(),
                                                            Scene().GetElements().end());
    Scene().EndBulkRemoval();

    EXPECT_EQ(listed, (std::vector<BaseBrickPhysicsRigidElement*>{kept}));
    EXPECT_EQ(Scene().GetActiveSolver(), nullptr);
    Scene().RemoveRigidElement(kept);
}

TEST_F(BaseBrickPhysicsSceneTest, PrimitivesRemovedTogetherLeaveTheRestInOrder)
{
    FakeRigidElement* element = NewElement();
    std::vector<BaseBrickPhysicsPrimitiveElement*> made;
    Scene().BeginUpdate();
    Scene().AddRigidElement(element, Matrix3D());
    for (int i = 0; i < 4; ++i)
    {
        made.push_back(NewPrimitive());
        element->AddPrimitiveElement(made.back(), Matrix3D());
    }
    Scene().EndUpdate();

    BasicArray<BaseBrickPhysicsPrimitiveElement*> leaving;
    // The leaving primitives are named in the reverse of their order in the element (2, then 0),
    // which must not disturb the order of 1 and 3.
    leaving.Append(made[2]);
    leaving.Append(made[0]);
    element->RemovePrimitiveElements(leaving);

    const std::vector<BaseBrickPhysicsPrimitiveElement*> kept(element->GetPrimitives().begin(),
                                                              element->GetPrimitives().end());
    EXPECT_EQ(kept, (std::vector<BaseBrickPhysicsPrimitiveElement*>{made[1], made[3]}));
    EXPECT_EQ(made[0]->GetRigidElement(), nullptr);
    EXPECT_EQ(made[2]->GetRigidElement(), nullptr);
    EXPECT_EQ(made[1]->GetRigidElement(), element);
    // No bracket is open, so the element stays dirty instead of being rebuilt on the spot.
    EXPECT_TRUE(element->IsDirty());
    Scene().RemoveRigidElement(element);
}

TEST_F(BaseBrickPhysicsSceneTest, RunSolverAnswersEachStepResultAndFinishesInOrder)
{
    // One answer from the solver's step together with what RunSolver has to return and log for it.
    struct Case
    {
        const char* name;
        u32 stepResult;
        bool callbackRejects;
        u32 expectedStatus;
        Journal expected;
    };
    // Running leaves the solver in place. Any other answer here ends it within the same RunSolver
    // call: the callback is asked before Stop, told the outcome after it, and the solver is
    // destroyed last. A callback that refuses turns accept into reject, and from Stop onwards the
    // rejection is what everyone is told.
    const Case cases[] = {
        {"running", SolverStatus::Running, false, SolverStatus::Running, {"solver Step", "callback OnStep"}},
        {"done",
         SolverStatus::Accepted,
         false,
         SolverStatus::Accepted,
         {"solver Step", "callback OnStopping accept", "solver Stop accept", "callback OnStopped accept",
          "destroyed"}},
        {"done but the callback says no",
         SolverStatus::Accepted,
         true,
         SolverStatus::Rejected,
         {"solver Step", "callback OnStopping accept", "solver Stop reject", "callback OnStopped reject",
          "destroyed"}},
        {"failed",
         SolverStatus::Rejected,
         false,
         SolverStatus::Rejected,
         {"solver Step", "callback OnStopping reject", "solver Stop reject", "callback OnStopped reject",
          "destroyed"}},
    };
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        FakeSolverCallback callback(&journal);
        callback.rejectOnStopping = testCase.callbackRejects;
        FakeSolver* solver = InstallSolver(&callback);
        // Holds on every pass only because the journal is cleared at the end of the one before.
        EXPECT_EQ(journal, (Journal{"solver Start", "callback OnStart"}));
        solver->stepResults = {testCase.stepResult};
        journal.clear();

        EXPECT_EQ(Scene().RunSolver(0.01f), testCase.expectedStatus);
        EXPECT_EQ(journal, testCase.expected);
        // Only the running case still has a solver at this point. It has to go before callback
        // does, because callback is local to this pass of the loop; in the other cases there is
        // nothing left to stop.
        Scene().StopSolver(false);
        journal.clear();
    }
}

TEST_F(BaseBrickPhysicsSceneTest, WithoutASolverRunAnswersNoSolverAndStopAnswersTrue)
{
    EXPECT_EQ(Scene().RunSolver(0.01f), SolverStatus::NoSolver);
    // Having nothing to stop counts as success, even when the stop is asked for with false.
    EXPECT_TRUE(Scene().StopSolver(false));
    EXPECT_EQ(Scene().GetActiveSolver(), nullptr);
}

TEST_F(BaseBrickPhysicsSceneTest, TheSolverMayOverruleTheDecisionWhenStopped)
{
    FakeSolver* solver = InstallSolver();
    // Makes the fake answer with its own decision instead of the one passed in, so
    // StopSolver(true) comes back false. The solver leaves the scene all the same.
    solver->overruleDecision = true;
    solver->decision = false;
    EXPECT_FALSE(Scene().StopSolver(true));
    EXPECT_EQ(Scene().GetActiveSolver(), nullptr);
}

TEST_F(BaseBrickPhysicsSceneTest, TheAnimatingSolverLetsElementsFallAndFreezesThemWhenStopped)
{
    FakeRigidElement* falling = NewElement();
    FakeRigidElement* leaving = NewElement();
    Scene().AddRigidElement(falling, Matrix3D());
    Scene().AddRigidElement(leaving, Matrix3D());
    FakeSolver* previous = InstallSolver();
    previous->overruleDecision = false;
    journal.clear();

    BaseBrickPhysicsRigidElement* list[] = {falling, leaving};
    const Vector3 gravity(0, -9.82f, 0);
    // Creating the animating solver also installs it as the active one, which is why the solver
    // before it is stopped here. The adopted pointer is the test's own reference.
    auto solver = InterfacePointer<AnimatePhysicsSolver>::Adopt(Scene().CreateAnimatingSolver(list, 2, &gravity));
    // The previous solver was stopped with a rejection and released.
    EXPECT_EQ(journal, (Journal{"solver Stop reject", "destroyed"}));
    void* solverPart = nullptr;
    ASSERT_EQ(solver->QueryInterface(PhysicsSolver::GetInterfaceId(), &solverPart), InterfaceResult::Ok);
    // Asking the animate interface for PhysicsSolver gives the very pointer that the scene holds
    // as its active solver.
    EXPECT_EQ(solverPart, Scene().GetActiveSolver());
    // Gives back the reference that QueryInterface added.
    static_cast<PhysicsSolver*>(solverPart)->Release();
    EXPECT_EQ(Scene().gravity, gravity);
    EXPECT_EQ(Scene().moving.GetSize(), 2u);

    falling->falling = true;
    EXPECT_EQ(Scene().RunSolver(0.01f), SolverStatus::Running);
    Matrix3D pose;
    falling->GetTransformation(pose);
    // The fake drops a falling element by one whole unit in this step; 0.01 s under the given
    // gravity would move a real body by less than a millimetre if units are metres.
    EXPECT_FLOAT_EQ(pose.GetTranslation().y, -1.0f);
    EXPECT_EQ(Scene().GetStepCount(), 1u);

    // An element removed while it falls is frozen and leaves the solver.
    Scene().RemoveRigidElement(leaving);
    EXPECT_TRUE(Scene().frozen.Contains(leaving));
    auto* animating = static_cast<BaseBrickPhysicsAnimatingSolver*>(Scene().GetActiveSimulationSolver());
    // Of the two elements handed over, only falling is left in the solver.
    EXPECT_EQ(animating->GetElements().GetSize(), 1u);

    EXPECT_TRUE(Scene().StopSolver(true));
    // Stopping takes the gravity back to zero and freezes the element still in the solver, so no
    // element is left moving.
    EXPECT_EQ(Scene().gravity, Vector3());
    EXPECT_TRUE(Scene().frozen.Contains(falling));
    EXPECT_TRUE(Scene().moving.IsEmpty());
    Scene().RemoveRigidElement(falling);
}

TEST_F(BaseBrickPhysicsSceneTest, SnapshotsAreClearedByEveryUserBracketAndLeaveTheSceneWhenTheyDie)
{
    FakeRigidElement* element = NewElement();
    Scene().AddRigidElement(element, Matrix3D());
    BaseBrickPhysicsRigidElement* members[] = {element};
    auto snapshot = InterfacePointer<PhysicsSnapshot>::Adopt(Scene().CreateSnapshot(members, 1));
    EXPECT_EQ(snapshot->GetCount(), 1u);

    // A change bracket does not count as a user bracket, so the snapshot comes through it intact.
    Scene().BeginChange();
    Scene().EndChange(false);
    EXPECT_EQ(snapshot->GetCount(), 1u);
    Scene().BeginUpdate();
    Scene().EndUpdate();
    // The update bracket empties the snapshot but does not destroy it; the caller's reference
    // stays usable.
    EXPECT_EQ(snapshot->GetCount(), 0u);

    snapshot.Reset();
    // A dead snapshot is no longer cleared: the next bracket would reach freed memory.
    Scene().BeginUpdate();
    Scene().EndUpdate();
    Scene().RemoveRigidElement(element);
}

} // namespace
} // namespace VARO
