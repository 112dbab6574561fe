/*
 * Drives the anchor solver of a Bullet scene through its public calls and checks how hard it
 * pulls, when a hold turns rigid, and what it does to the bodies it moves. A test makes bodies,
 * starts a solver, adds an anchor, gives it a pull, ball or cylinder, and runs the solver at a
 * sixtieth of a second per call. Scripted connections feed it joint answers, and a recording
 * callback notes the anchors it reports. The fixture keeps a reference to each anchor, so one can
 * still be questioned after its removal. Anchor references are dropped and the solver stopped
 * before a connection or callback local to a test is destroyed.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletAnchorSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"

#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace VARO {
namespace {

// A connection between two elements whose checks answer from a script (fulfilled once the
// script runs out). Every check notes the pull strength of the anchor watched at that moment.
class AnchorScriptedConnection : public BaseBrickPhysicsConnectionHelper
{
public:
    AnchorScriptedConnection(BaseBrickPhysicsRigidElement* first, BaseBrickPhysicsRigidElement* second)
        : BaseBrickPhysicsConnectionHelper(first, Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(), second,
                                           Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3())
    {
    }

    u32 GetHelperType() override { return 1; }
    // Reports success without building a joint, so the connection never holds the two bodies
    // itself. The only thing it feeds into a run is the answer of Check.
    bool BuildConstraint() override { return true; }
    void DestroyConstraint() override {}
    // Notes the strength before it answers, so a tear shows in the next entry and not in its own.
    // With the script {2} the first entry is still 1.0 and the second is 0.25.
    u32 Check(const Tolerances&) override
    {
        if (watched)
            strengths.push_back(watched->GetPullStrength());
        if (script.empty())
            return JointCheck::Fulfilled;
        const u32 answer = script.front();
        script.pop_front();
        return answer;
    }

    std::deque<u32> script;
    // Not owned. It may stay null, and then no strengths are noted; when set, the anchor has to
    // outlive the last run that calls Check.
    BulletAnchorSolver::Anchor* watched = nullptr;
    std::vector<double> strengths;
};

// Hears the anchors come and go.
class AnchorRecordingCallback : public AnchorPhysicsSolverCallback
{
public:
    u32 QueryInterface(const InterfaceId&, void** out) override { return RefuseInterface(out); }
    // The counts are constant because the callback lives on the stack of a test. Nothing the
    // solver releases can destroy it, so the test must stop the solver before the callback goes
    // out of scope.
    u32 AddRef() override { return 1; }
    u32 Release() override { return 1; }
    void OnStart(PhysicsSolver*) override {}
    void OnStopping(bool*) override {}
    void OnStopped(bool*) override {}
    void OnStep(float) override {}
    void OnAnchorAdded(AnchorPhysicsSolverAnchor* anchor) override { added.push_back(anchor); }
    void OnAnchorRemoved(AnchorPhysicsSolverAnchor* anchor) override { removed.push_back(anchor); }
    void OnTargetChanged(AnchorPhysicsSolverAnchor* anchor) override { targeted.push_back(anchor); }

    std::vector<AnchorPhysicsSolverAnchor*> added;
    std::vector<AnchorPhysicsSolverAnchor*> removed;
    std::vector<AnchorPhysicsSolverAnchor*> targeted;
};

class BulletAnchorSolverTest : public Testing::BulletSceneFixture
{
protected:
    // Runs ahead of the base fixture's destructor, while the scene still exists. The anchor
    // references go first, then the solver that made them; a test that has already stopped its
    // solver passes through here again.
    ~BulletAnchorSolverTest() override
    {
        anchors.clear();
        scene->StopSolver(false);
    }

    // Starts a solver through the interface and returns the concrete class behind it, which
    // exposes the snapshot, the active elements and the ramps. The local reference is released on
    // return, so the result is good only while the scene keeps the solver active, that is until
    // StopSolver.
    BulletAnchorSolver& Solver(AnchorPhysicsSolverCallback* callback = nullptr)
    {
        auto made = InterfacePointer<AnchorPhysicsSolver>::Adopt(scene->CreateAnchorSolver(callback));
        EXPECT_TRUE(made);
        auto* solver = dynamic_cast<BulletAnchorSolver*>(Scene().GetActiveSimulationSolver());
        EXPECT_NE(solver, nullptr);
        return *solver;
    }

    // The returned reference is to the anchor object and not to a slot of the vector, so adding
    // further anchors does not invalidate it. It stays valid until anchors is cleared, even after
    // Remove or StopSolver.
    BulletAnchorSolver::Anchor& AddAnchor(BulletAnchorSolver& solver, BaseBrickPhysicsRigidElement* held,
                                          std::vector<BaseBrickPhysicsRigidElement*> moved)
    {
        AnchorPhysicsSolverAnchor* anchor =
            solver.AddAnchor(held, Matrix3D(), Matrix3D(), static_cast<u32>(moved.size()), moved.data());
        EXPECT_NE(anchor, nullptr);
        anchors.push_back(InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(anchor));
        return *static_cast<BulletAnchorSolver::Anchor*>(anchor);
    }

    static Vector3 PositionOf(BaseBrickPhysicsRigidElement* element)
    {
        Matrix3D transformation;
        element->GetTransformation(transformation);
        return transformation.GetTranslation();
    }

    static double LinearDamping(BulletPhysicsRigidElement* element)
    {
        return element->GetPart()->GetViscousLinearDamping();
    }

    std::vector<InterfacePointer<AnchorPhysicsSolverAnchor>> anchors;
};

TEST_F(BulletAnchorSolverTest, EachRunStepsThreeTimesRepeatsOneTornStepAndRampsThePull)
{
    // A run aims at three good steps. An answer of 2 cuts the strength to a quarter and grants one
    // extra step, and each good step after it multiplies by 1.2: {2} gives 0.25, 0.3, 0.36 and
    // ends at 0.432 after four steps. A second 2 in the same run ends it at once and leaves the
    // strength alone, so {2, 2} stops after two steps at 0.25 and {1, 2, 1, 2} after four at 0.3.
    // Answers 0 and 1 both count as good.
    const struct
    {
        std::deque<u32> script;
        u32 steps;
        // The pull strength before each step, and after the run.
        std::vector<double> strengths;
        double after;
    } cases[] = {
        {{}, 3, {1.0, 1.0, 1.0}, 1.0},
        {{2}, 4, {1.0, 0.25, 0.3, 0.36}, 0.432},
        {{0, 2}, 4, {1.0, 1.0, 0.25, 0.3}, 0.36},
        {{2, 2}, 2, {1.0, 0.25}, 0.25},
        {{1, 2, 1, 2}, 4, {1.0, 1.0, 0.25, 0.3}, 0.3},
    };
    for (const auto& test : cases)
    {
        BulletPhysicsRigidElement* held = NewBody(At(0, 0, 0));
        BulletPhysicsRigidElement* fixed = NewBody(At(3, 0, 0));
        auto connection = std::make_unique<AnchorScriptedConnection>(held, fixed);
        scene->BeginUpdate();
        scene->EndUpdate();
        BulletAnchorSolver& solver = Solver();
        BulletAnchorSolver::Anchor& anchor = AddAnchor(solver, held, {held});
        anchor.SetPull(Vector3(), Vector3(0, 5, 0));
        connection->script = test.script;
        connection->watched = &anchor;

        EXPECT_EQ(scene->RunSolver(1.0f / 60.0f), SolverStatus::Running);
        // The count is compared as a plain total although all cases share one scene, so it must
        // not carry over from the case before. The script size in the message tells which case
        // failed.
        EXPECT_EQ(Scene().GetStepCount(), test.steps) << test.script.size();
        ASSERT_EQ(connection->strengths.size(), test.strengths.size());
        for (size_t i = 0; i < test.strengths.size(); ++i)
            EXPECT_NEAR(connection->strengths[i], test.strengths[i], 1e-6) << "step " << i;
        EXPECT_NEAR(anchor.GetPullStrength(), test.after, 1e-6);

        // The connection goes last, since the solver may ask it for as long as it is active. Its
        // watched pointer dangles from here on, which is harmless because no further run calls
        // Check.
        anchors.clear();
        scene->StopSolver(true);
        connection.reset();
    }
}

TEST_F(BulletAnchorSolverTest, ThePullClimbsBackToFullStrengthAndNoFurther)
{
    BulletPhysicsRigidElement* held = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* fixed = NewBody(At(3, 0, 0));
    AnchorScriptedConnection connection(held, fixed);
    BulletAnchorSolver& solver = Solver();
    BulletAnchorSolver::Anchor& anchor = AddAnchor(solver, held, {held});
    anchor.SetPull(Vector3(), Vector3(0, 5, 0));
    connection.script = {2};
    float expected = 1.0f;
    bool torn = false;
    for (int run = 0; run < 6; ++run)
    {
        scene->RunSolver(1.0f / 60.0f);
        // Mirrors the solver step by step: the first run has four updates, the torn step and three
        // good ones, and later runs have three. The expected strength is 0.432 after run 0, about
        // 0.746 after run 1, and reaches the cap on the second step of run 2. The remaining runs
        // show that it stays there.
        for (int update = 0; update < (run == 0 ? 4 : 3); ++update)
        {
            expected = !torn ? 0.25f : std::min(expected * 1.2f, 1.0f);
            torn = true;
        }
        EXPECT_NEAR(anchor.GetPullStrength(), expected, 1e-6) << "run " << run;
    }
    EXPECT_EQ(anchor.GetPullStrength(), 1.0);
    anchors.clear();
    // Stopped here and not left to the fixture, because the connection is a local and is destroyed
    // before the fixture's destructor runs.
    scene->StopSolver(true);
}

TEST_F(BulletAnchorSolverTest, ABallHoldStartsSoftAndTurnsRigidOnceItsPointIsOnTarget)
{
    BulletPhysicsRigidElement* held = NewBody(At(0, 0, 0));
    BulletAnchorSolver& solver = Solver();
    BulletAnchorSolver::Anchor& anchor = AddAnchor(solver, held, {held});
    const Vector3 target(1, 0.5f, 0);
    anchor.SetBallJoint(Vector3(), target);
    EXPECT_EQ(anchor.GetBallRamp().linear, 100.0f);

    scene->RunSolver(1.0f / 60.0f);
    EXPECT_FALSE(anchor.GetBallRamp().rigid);
    // Three steps at a factor of 1.2 take the force limit from 100 to 172.8. The body starts about
    // 1.12 from its target, so the hold is still soft after this run.
    EXPECT_NEAR(anchor.GetBallRamp().linear, 100.0f * 1.2f * 1.2f * 1.2f, 1e-3);
    EXPECT_NE(anchor.GetState(), AnchorPhysicsSolverAnchor::Reached);

    int runs = 1;
    // The number of runs needed is not fixed, so the loop waits for the rigid flag and the limit
    // of 300 only keeps a hold that never arrives from hanging the test.
    while (!anchor.GetBallRamp().rigid && runs < 300)
    {
        scene->RunSolver(1.0f / 60.0f);
        ++runs;
    }
    ASSERT_TRUE(anchor.GetBallRamp().rigid) << "after " << runs << " runs";
    EXPECT_EQ(anchor.GetBallRamp().linear, BulletAnchorSolver::maxLinearForce);
    EXPECT_TRUE(PositionOf(held).IsEqual(target, 0.001f));
    // The state may follow the rigid flag some runs later, so up to ten more are allowed before it
    // is checked.
    for (int settle = 0; settle < 10 && anchor.GetState() != AnchorPhysicsSolverAnchor::Reached; ++settle)
        scene->RunSolver(1.0f / 60.0f);
    EXPECT_EQ(anchor.GetState(), AnchorPhysicsSolverAnchor::Reached);
}

TEST_F(BulletAnchorSolverTest, TheStateIsReachedOnlyWhenEveryHoldHasTurnedRigid)
{
    BulletPhysicsRigidElement* held = NewBody(At(0, 0, 0));
    BulletAnchorSolver& solver = Solver();
    BulletAnchorSolver::Anchor& anchor = AddAnchor(solver, held, {held});
    // On target from the start: rigid after the first step.
    anchor.SetBallJoint(Vector3(), Vector3());
    scene->RunSolver(1.0f / 60.0f);
    ASSERT_TRUE(anchor.GetBallRamp().rigid);
    EXPECT_EQ(anchor.GetState(), AnchorPhysicsSolverAnchor::Reached);

    // A cylinder on its line already is soft until a step finds it there.
    anchor.SetCylindricalJoint(Vector3(), Vector3(1, 0, 0), Vector3(), Vector3(1, 0, 0));
    // The new soft hold takes the state back from Reached at once, before any step has run,
    // although the ball is still rigid.
    EXPECT_NE(anchor.GetState(), AnchorPhysicsSolverAnchor::Reached);
    scene->RunSolver(1.0f / 60.0f);
    EXPECT_TRUE(anchor.GetCylinderRamp().rigid);
    EXPECT_EQ(anchor.GetState(), AnchorPhysicsSolverAnchor::Reached);

    // A cylinder whose line the ball keeps the point away from never turns rigid.
    anchor.SetCylindricalJoint(Vector3(), Vector3(1, 0, 0), Vector3(0, 2, 0), Vector3(1, 0, 0));
    for (int run = 0; run < 5; ++run)
        scene->RunSolver(1.0f / 60.0f);
    EXPECT_TRUE(anchor.GetBallRamp().rigid);
    EXPECT_FALSE(anchor.GetCylinderRamp().rigid);
    EXPECT_NE(anchor.GetState(), AnchorPhysicsSolverAnchor::Reached);

    anchor.RemoveCylindricalJoint();
    scene->RunSolver(1.0f / 60.0f);
    EXPECT_EQ(anchor.GetState(), AnchorPhysicsSolverAnchor::Reached);
}

TEST_F(BulletAnchorSolverTest, TwoAnchorsShareOneActiveElementUntilBothAreRemoved)
{
    BulletPhysicsRigidElement* shared = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* other = NewBody(At(3, 0, 0));
    AnchorRecordingCallback callback;
    BulletAnchorSolver& solver = Solver(&callback);
    BulletAnchorSolver::Anchor& first = AddAnchor(solver, shared, {shared});
    PhysicsSnapshot* firstSnapshot = solver.GetSnapshot();
    ASSERT_NE(firstSnapshot, nullptr);
    BulletAnchorSolver::Anchor& second = AddAnchor(solver, shared, {shared});

    // Active elements are counted per body and not per anchor: the second anchor raises the use
    // count to 2. The damping is set once for the body, so it is the same with two anchors as with
    // one.
    ASSERT_EQ(solver.GetActiveElements().GetSize(), 1u);
    EXPECT_EQ(solver.GetActiveElements()[0]->useCount, 2u);
    EXPECT_EQ(solver.GetSnapshot(), firstSnapshot) << "no new element, no new snapshot";
    EXPECT_NEAR(LinearDamping(shared), BulletAnchorSolver::linearDampingFactor * 1.0, 1e-6);
    EXPECT_EQ(callback.added.size(), 2u);

    first.Remove();
    ASSERT_EQ(solver.GetActiveElements().GetSize(), 1u);
    EXPECT_EQ(solver.GetActiveElements()[0]->useCount, 1u);
    EXPECT_NEAR(LinearDamping(shared), BulletAnchorSolver::linearDampingFactor * 1.0, 1e-6);
    EXPECT_FALSE(shared->GetPart()->IsFrozen());
    EXPECT_FALSE(first.IsAttached());
    EXPECT_EQ(solver.GetAnchorCount(), 1u);

    // A third anchor with a new element takes a new snapshot.
    AddAnchor(solver, other, {other});
    EXPECT_NE(solver.GetSnapshot(), firstSnapshot);

    second.Remove();
    // The last user of the shared body is gone, so its damping is restored and it is frozen again.
    // The element that remains belongs to the third anchor.
    EXPECT_EQ(solver.GetActiveElements().GetSize(), 1u);
    EXPECT_EQ(LinearDamping(shared), 0.0) << "the damping from before";
    EXPECT_TRUE(shared->GetPart()->IsFrozen());
    EXPECT_EQ(callback.removed.size(), 2u);

    // Operations on a removed anchor do nothing.
    second.SetPull(Vector3(), Vector3(1, 0, 0));
    EXPECT_FALSE(second.HasPull());
    anchors.clear();
    scene->StopSolver(true);
    // The third anchor gets no Remove call of its own, yet its removal is reported by the time the
    // solver has stopped. Stopping here also ends the solver while the local callback still
    // exists.
    EXPECT_EQ(callback.removed.size(), 3u);
}

TEST_F(BulletAnchorSolverTest, WithoutACallbackANewTargetMovesThePullAndStopRemovesEveryAnchor)
{
    BulletPhysicsRigidElement* held = NewBody(At(0, 0, 0));
    BulletAnchorSolver& solver = Solver();
    BulletAnchorSolver::Anchor& anchor = AddAnchor(solver, held, {held});
    EXPECT_FALSE(anchor.HasPull());
    Matrix3D target;
    target.SetTranslation(Vector3(2, 0, 0));
    // With no callback to react to the new target, the anchor makes a pull towards it by itself,
    // which is why HasPull changes from false to true without a SetPull.
    anchor.SetTargetTransformation(target);
    ASSERT_TRUE(anchor.HasPull());
    for (int run = 0; run < 20; ++run)
        scene->RunSolver(1.0f / 60.0f);
    EXPECT_GT(PositionOf(held).x, 0.5f) << "pulled towards the new target";

    // The anchor is neither removed nor released first, so detaching it, dropping its pull and
    // freezing its body are all the work of StopSolver. The reference kept in anchors makes the
    // checks below possible.
    scene->StopSolver(true);
    EXPECT_FALSE(anchor.IsAttached());
    EXPECT_FALSE(anchor.HasPull());
    EXPECT_TRUE(held->GetPart()->IsFrozen());
}

} // namespace
} // namespace VARO
