/*
 * Puts two boxes under the scene's move-together solver, each with a point that should meet the
 * other's, and checks how the run ends: accepted where the points can meet, rejected with the
 * mover put back where something is in the way. MoveTogether starts a run and adopts the solver;
 * RunSolver then advances it a sixtieth of a second a call until the status leaves Running. The
 * fixture holds the solver until the test is over, so its counters can be read after the run.
 */
#include "BulletSceneFixture.h"

#include "Physics/BulletAnchorSolver.h"
#include "Physics/BulletMoveTogetherHinge.h"
#include "Physics/BulletMoveTogetherSolver.h"
#include "PhysicsInterfaces/MoveTogetherPhysicsSolver.h"
#include "PhysicsInterfaces/PhysicsGeometryIdentifier.h"

#include <algorithm>
#include <vector>

namespace VARO {
namespace {

// Boxes moved together by the scene's move-together solver, one RunSolver at a time.
class BulletMoveTogetherSolverTest : public Testing::BulletSceneFixture
{
protected:
    // A destructor's body runs before the members and the base go, so the run is stopped while
    // solver and scene still exist.
    ~BulletMoveTogetherSolverTest() override { scene->StopSolver(false); }

    // Points are in each element's own space: (-1, 0.3, 0) on a box at x = 4 stands at x = 3. The
    // listed shapes are those the mover may overlap during the run; an empty list goes in as null
    // with count 0. The reference returned is to the object that solver holds.
    BulletMoveTogetherSolver& MoveTogether(BaseBrickPhysicsRigidElement* mover, const Vector3& moverPoint,
                                           BaseBrickPhysicsRigidElement* fixed, const Vector3& fixedPoint,
                                           std::vector<PhysicsGeometryIdentifier> shapes = {})
    {
        solver = InterfacePointer<MoveTogetherPhysicsSolver>::Adopt(scene->MoveTogether(
            mover, axis, Vector3(), moverPoint, fixed, axis, Vector3(), fixedPoint, nullptr,
            shapes.empty() ? nullptr : shapes.data(), static_cast<s32>(shapes.size()), nullptr));
        EXPECT_TRUE(solver);
        return *static_cast<BulletMoveTogetherSolver*>(
            static_cast<SolverInterfacePart<MoveTogetherPhysicsSolver>*>(solver.Get()));
    }

    // RunSolver until the solver ends; the last status and the calls it took.
    std::pair<u32, u32> RunToEnd(u32 limit = 3000)
    {
        // The default limit is 50 simulated seconds. A run that never ends comes back as Running
        // with calls equal to limit, so the caller's status check fails instead of the test
        // hanging.
        u32 calls = 0;
        u32 status = SolverStatus::Running;
        while (status == SolverStatus::Running && calls < limit)
        {
            status = scene->RunSolver(1.0f / 60.0f);
            ++calls;
        }
        return {status, calls};
    }

    static Matrix3D TransformationOf(BaseBrickPhysicsRigidElement* element)
    {
        Matrix3D transformation;
        element->GetTransformation(transformation);
        return transformation;
    }

    const Vector3 axis{0, 0, 1};
    InterfacePointer<MoveTogetherPhysicsSolver> solver;
};

TEST_F(BulletMoveTogetherSolverTest, TwoFieldsMeetAndSettleNoEarlierThanTheThirdStep)
{
    BulletPhysicsRigidElement* mover = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* fixed = NewBody(At(4, 0, 0));
    // A running anchor solver gives way.
    auto anchorSolver = InterfacePointer<AnchorPhysicsSolver>::Adopt(scene->CreateAnchorSolver(nullptr));
    BaseBrickPhysicsRigidElement* held[] = {mover};
    auto anchor = InterfacePointer<AnchorPhysicsSolverAnchor>::Adopt(
        anchorSolver->AddAnchor(mover, Matrix3D(), Matrix3D(), 1, held));
    ASSERT_TRUE(anchor);

    // The mover's point starts at x = 1 and the fixed one at 4 - 1 = 3, so the mover has to travel
    // 2 along x.
    BulletMoveTogetherSolver& moving = MoveTogether(mover, Vector3(1, 0.3f, 0), fixed, Vector3(-1, 0.3f, 0));
    EXPECT_EQ(Scene().GetActiveSimulationSolver(), &moving);
    EXPECT_FALSE(static_cast<BulletAnchorSolver::Anchor*>(anchor.Get())->IsAttached());
    EXPECT_TRUE(moving.GetLoopGroup().IsEmpty());
    ASSERT_EQ(moving.GetActiveElements().GetSize(), 1u);
    EXPECT_EQ(moving.GetActiveElements()[0].element, mover) << "the second element stays";

    // Approaching: full damping; once locked it decays by 5 % a step to its floor while the
    // hinge stiffens by a tenth.
    u32 calls = 0;
    u32 status = SolverStatus::Running;
    double lastDamping = 0.0;
    double lastStiffness = 0.0;
    bool wasLocked = false;
    while (status == SolverStatus::Running && calls < 3000)
    {
        status = scene->RunSolver(1.0f / 60.0f);
        ++calls;
        if (status != SolverStatus::Running)
            break;
        BulletMoveTogetherHinge* hinge = moving.GetHinge();
        if (!hinge->IsLocked())
        {
            EXPECT_EQ(moving.GetDamping(), BulletMoveTogetherSolver::startDamping);
            continue;
        }
        // The first locked step has nothing to compare with and only fills the last values; from
        // the second on each is held against the step before. The stiffness tolerance is relative
        // because the value keeps growing: ten steps make it about 2.6 times as large.
        if (wasLocked)
        {
            EXPECT_NEAR(moving.GetDamping(), std::max(lastDamping * 0.95, 0.01), 1e-9);
            EXPECT_NEAR(hinge->GetStiffness(), lastStiffness * 1.1, lastStiffness * 1e-9);
        }
        wasLocked = true;
        lastDamping = moving.GetDamping();
        lastStiffness = hinge->GetStiffness();
    }
    EXPECT_EQ(status, SolverStatus::Accepted) << calls;
    EXPECT_GE(calls, 3u);
    // Without a lock lastDamping would still be its initial 0, and the comparison after this would
    // prove nothing.
    EXPECT_TRUE(wasLocked);
    EXPECT_LT(lastDamping, BulletMoveTogetherSolver::startDamping);
    // The two points met and the fixed box stayed.
    EXPECT_TRUE((Vector3(1, 0.3f, 0) * TransformationOf(mover)).IsEqual(Vector3(3, 0.3f, 0), 0.03f));
    EXPECT_TRUE(TransformationOf(fixed).IsEqual(At(4, 0, 0), 1e-6f));
    EXPECT_TRUE(mover->GetPart()->IsFrozen());
}

TEST_F(BulletMoveTogetherSolverTest, FieldsThatMeetAlreadyAreAcceptedAtTheThirdStep)
{
    BulletPhysicsRigidElement* mover = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* fixed = NewBody(At(4, 0, 0));
    // 0 + 2 and 4 - 2 both give x = 2, so the points coincide before the first step, yet two calls
    // must pass before the result is taken.
    MoveTogether(mover, Vector3(2, 0.3f, 0), fixed, Vector3(-2, 0.3f, 0));
    EXPECT_EQ(scene->RunSolver(1.0f / 60.0f), SolverStatus::Running);
    EXPECT_EQ(scene->RunSolver(1.0f / 60.0f), SolverStatus::Running);
    EXPECT_EQ(scene->RunSolver(1.0f / 60.0f), SolverStatus::Accepted);
}

TEST_F(BulletMoveTogetherSolverTest, BodiesResting51StepsWithoutMeetingFailAndGoBack)
{
    BulletPhysicsRigidElement* mover = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* fixed = NewBody(At(4, 0, 0));
    // To bring its point to x = 3 the mover would have to stand at x = 2, where this box is, 0.3
    // higher.
    NewBody(At(2, 0.3f, 0));
    const Matrix3D start = TransformationOf(mover);
    BulletMoveTogetherSolver& moving = MoveTogether(mover, Vector3(1, 0.3f, 0), fixed, Vector3(-1, 0.3f, 0));
    const auto [status, calls] = RunToEnd();
    EXPECT_EQ(status, SolverStatus::Rejected) << calls;
    // The count ends one past the maximum, so a run with exactly the maximum of misses is still
    // going.
    EXPECT_EQ(moving.GetSettledMisses(), BulletMoveTogetherSolver::maximumSettledMisses + 1);
    EXPECT_TRUE(TransformationOf(mover).IsEqual(start, 0.0f)) << "back where it started";
}

TEST_F(BulletMoveTogetherSolverTest, TheFinalQueryRefusesAResultThatSinksIntoAShapeThatMayOverlapMeanwhile)
{
    BulletPhysicsRigidElement* mover = NewBody(At(0, 0, 0));
    BulletPhysicsRigidElement* fixed = NewBody(At(4, 0, 0));
    BulletPhysicsRigidElement* obstacle = NewBody(At(2, 0.3f, 0));
    auto* shapes = static_cast<BulletPhysicsPrimitiveElement*>(obstacle->GetPrimitives()[0]);
    const Matrix3D start = TransformationOf(mover);
    // Same arrangement as in the blocked run, but naming the obstacle's shapes takes them out of
    // the way, so only the check at the end finds the overlap.
    MoveTogether(mover, Vector3(1, 0.3f, 0), fixed, Vector3(-1, 0.3f, 0),
                 {PhysicsGeometryIdentifier{shapes, PhysicsGeometryIdentifier::AllGeometries}});
    EXPECT_FALSE(shapes->GetPlacedShape(0).IsEnabled()) << "off while the fields close";
    Listen();
    const auto [status, calls] = RunToEnd();
    std::printf("%s\n", heard.substr(heard.size() > 600 ? heard.size() - 600 : 0).c_str());
    EXPECT_EQ(status, SolverStatus::Rejected) << calls;
    EXPECT_GT(calls, 3u) << "the run itself went through the obstacle";
    EXPECT_TRUE(shapes->GetPlacedShape(0).IsEnabled()) << "on again after the run";
    EXPECT_TRUE(TransformationOf(mover).IsEqual(start, 0.0f)) << "back where it started";
}

} // namespace
} // namespace VARO
