/*
 * Takes a PlanarAligner through its states and checks the pulls, joints and collision switches it
 * asks of an anchor. The tests stand in for the simulation: they move the held body by hand, set
 * the fake anchor's state, call Step and read what the anchor recorded. Build has to run before
 * the fixture's aligner is used, and Start or Stop then sets it going. Several tests stop just
 * short of a limit and then cross it, so they pin down where a state changes.
 */
#include "Connectivity/PlanarAligner.h"
#include "PullTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

// The parity of the type decides from which side a target is entered: 3 is odd and is entered from
// the side of its normal, 12 is even and is entered from the opposite side.
const std::string StudGrid = R"(<Simple2DField type="3" width="2" height="2"/>)";
const std::string TubeGrid = R"(<Simple2DField type="12" width="2" height="2"/>)";
// Gives the studs collision shapes of their own.
const std::string SolidBody = R"(<Collision><Box sX="1" sY="0.2" sZ="1"/></Collision>)";
// Grid point 4 of a grid 2 wide: the middle one.
const Vector3 MiddleStud(0.4f, 0.0f, 0.4f);

// A stud grid on the ground at the origin (its normal up), and a tube grid whose body the
// fake anchor holds; the tube grid's point 0 is to go onto the middle stud.
class PlanarAlignerTest : public ::testing::Test
{
protected:
    void Build(const Vector3& ownPosition, const std::string& ownFields = TubeGrid,
               const std::string& targetFields = StudGrid)
    {
        target = pull.AddElementAt(targetFields, Vector3(), SolidBody);
        own = pull.AddElementAt(ownFields, ownPosition);
        // The anchor's plain pull, from (0, 0.5, 0) on the body to (2, 5, 2), lies away from the
        // stud, so a test can tell it from the aligner's aims.
        anchor = pull.MakeAnchor(own, Vector3(0.0f, 0.5f, 0.0f), Vector3(2.0f, 5.0f, 2.0f));
        // A grid 2 wide has three points in a row, so index 4 is row 1, column 1. The aligner
        // works through the anchor, which therefore has to exist first.
        aligner = RefPointer<PlanarAligner>(
            new PlanarAligner(anchor.Get(), PullWorld::FieldOf(own), PullWorld::FieldOf(target, 0, 4)));
    }
    // Puts the own grid point at a world point.
    void MoveOwnPointTo(const Vector3& point) { PullWorld::MoveBodyTo(own, point); }
    // Passes 0 each time, so a limit reached here comes from the number of calls.
    void StepTimes(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            aligner->Step(0.0f);
    }
    // From the start to the locking stage, through approach and insertion.
    void InsertAndLock()
    {
        Build(Vector3(0.4f, 3.0f, 0.4f));
        aligner->Start();
        MoveOwnPointTo(MiddleStud + Vector3(0.0f, 1.2f, 0.0f));
        aligner->Step(0.0f);
        ASSERT_EQ(aligner->GetState(), PlanarAligner::Inserting);
        // The anchor stays at Reached after this helper, so the next Step would lock; a test that
        // wants to wait in Locking has to set Moving first.
        anchor->state = AnchorPhysicsSolverAnchor::Reached;
        aligner->Step(0.0f);
        ASSERT_EQ(aligner->GetState(), PlanarAligner::Locking);
    }

    // Members are destroyed in reverse order, so the aligner goes before the anchor through which
    // it switches collisions back on, and both go before the world.
    PullWorld pull;
    PrimitiveElement* target = nullptr;
    PrimitiveElement* own = nullptr;
    InterfacePointer<FakeAnchorSolverAnchor> anchor;
    RefPointer<PlanarAligner> aligner;
};

TEST_F(PlanarAlignerTest, GoesThroughApproachInsertLockAndPullOut)
{
    Build(Vector3(0.4f, 3.0f, 0.4f));
    aligner->Start();
    ASSERT_EQ(aligner->GetState(), PlanarAligner::Approaching);
    EXPECT_TRUE(IsNear(aligner->GetTargetPoint(), MiddleStud));
    EXPECT_TRUE(IsNear(aligner->GetApproachNear(), MiddleStud + Vector3(0.0f, 1.0f, 0.0f)))
        << "an odd target is entered from the side of its normal";
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, aligner->GetApproachNear()));

    MoveOwnPointTo(MiddleStud + Vector3(0.0f, 1.2f, 0.0f));
    aligner->Step(0.0f);
    ASSERT_EQ(aligner->GetState(), PlanarAligner::Inserting);
    // Inserting starts its count at 0, and the limit of 501 steps tested further down is counted
    // from here.
    EXPECT_EQ(aligner->GetStepCounter(), 0u);
    ASSERT_TRUE(anchor->cylindricalJoint.set);
    EXPECT_TRUE(IsNear(anchor->cylindricalJoint.targetPoint, MiddleStud));

    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Inserting) << "still moving";

    anchor->state = AnchorPhysicsSolverAnchor::Reached;
    aligner->Step(0.0f);
    ASSERT_EQ(aligner->GetState(), PlanarAligner::Locking);
    EXPECT_TRUE(anchor->ballJoint.set);
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, MiddleStud));
    EXPECT_FALSE(anchor->disabledShapes.empty()) << "the stud is let through while it goes in";
    EXPECT_EQ(aligner->GetDisabledGeometries().GetSize(), anchor->disabledShapes.size());

    aligner->Step(0.0f);
    ASSERT_EQ(aligner->GetState(), PlanarAligner::Locked);
    EXPECT_FALSE(anchor->pull.set);
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Locked) << "held while the constraints are met";

    // A locked feature lets go once the anchor no longer reports Reached. The ball joint goes, and
    // the cylindrical joint keeps the body on the stud's axis on its way out.
    anchor->state = AnchorPhysicsSolverAnchor::Moving;
    aligner->Step(0.0f);
    ASSERT_EQ(aligner->GetState(), PlanarAligner::PullingOut) << "moved away: pulled out along the normal";
    EXPECT_FALSE(anchor->ballJoint.set);
    EXPECT_TRUE(anchor->cylindricalJoint.set);
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, MiddleStud + Vector3(0.0f, 10.0f, 0.0f)));

    // At 0.2 along the normal the feature is still in, at 0.3 it is out, so the limit lies between
    // them.
    MoveOwnPointTo(MiddleStud + Vector3(0.0f, 0.2f, 0.0f));
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::PullingOut);
    MoveOwnPointTo(MiddleStud + Vector3(0.0f, 0.3f, 0.0f));
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Finished);
    EXPECT_TRUE(aligner->IsFinished());
    EXPECT_FALSE(anchor->cylindricalJoint.set);
    EXPECT_EQ(anchor->enabledShapes.size(), anchor->disabledShapes.size()) << "the stud collides again";
    EXPECT_TRUE(aligner->GetDisabledGeometries().IsEmpty());
}

TEST_F(PlanarAlignerTest, AFeatureBehindTheTargetIsLedAroundTheEdge)
{
    // The feature starts at (0, -3, 0.4), whose foot on the plane is (0, 0, 0.4). Seen from the
    // stud at x = 0.4 that is towards -x, so the aim is (0.4 - 1.0, 2.0, 0.4) = (-0.6, 2.0, 0.4).
    Build(Vector3(0.4f, -3.0f, 0.4f) + Vector3(-0.4f, 0.0f, 0.0f));
    aligner->Start();
    ASSERT_EQ(aligner->GetState(), PlanarAligner::GoingAround);
    // Sideways from the stud towards the feature's foot on the plane, then 2.0 in front.
    const Vector3 aroundTheEdge = MiddleStud + Vector3(-1.0f, 2.0f, 0.0f);
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, aroundTheEdge));

    MoveOwnPointTo(Vector3(-1.0f, 0.05f, 0.4f));
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::GoingAround) << "not yet 0.1 in front";
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, aroundTheEdge));

    MoveOwnPointTo(Vector3(-1.0f, 0.2f, 0.4f));
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Approaching);
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, aligner->GetApproachNear()));

    MoveOwnPointTo(Vector3(-1.0f, -0.2f, 0.4f));
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::GoingAround) << "fell behind again";
}

TEST_F(PlanarAlignerTest, AnEvenTargetIsEnteredFromBelow)
{
    // Swapping the grids makes the even one the target; 3.0 above it is then the far side.
    Build(Vector3(0.4f, 3.0f, 0.4f), StudGrid, TubeGrid);
    aligner->Start();
    EXPECT_TRUE(IsNear(aligner->GetApproachNear(), MiddleStud - Vector3(0.0f, 1.0f, 0.0f)));
    EXPECT_TRUE(IsNear(aligner->GetApproachFar(), MiddleStud - Vector3(0.0f, 10.0f, 0.0f)));
    EXPECT_EQ(aligner->GetState(), PlanarAligner::GoingAround) << "above an even target is behind it";
}

TEST_F(PlanarAlignerTest, FeaturesThatSitTogetherAreLockedAtOnce)
{
    // With no gap between the points, one Start passes over approach and insertion and sets both
    // joints.
    Build(MiddleStud);
    aligner->Start();
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Locking);
    EXPECT_TRUE(anchor->cylindricalJoint.set);
    EXPECT_TRUE(anchor->ballJoint.set);
}

TEST_F(PlanarAlignerTest, InsertingGivesUpAfter501Steps)
{
    Build(Vector3(0.4f, 3.0f, 0.4f));
    aligner->Start();
    MoveOwnPointTo(MiddleStud + Vector3(0.0f, 1.2f, 0.0f));
    aligner->Step(0.0f);
    ASSERT_EQ(aligner->GetState(), PlanarAligner::Inserting);
    // The step that began the insertion does not count: 500 more are allowed and the next one
    // gives up, since the anchor is not set to Reached here.
    StepTimes(500);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Inserting);
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Finished);
    EXPECT_FALSE(anchor->cylindricalJoint.set);
    EXPECT_TRUE(IsNear(anchor->pull.localPoint, Vector3(0.0f, 0.5f, 0.0f))) << "plain pulling resumes";
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, Vector3(2.0f, 5.0f, 2.0f)));
}

TEST_F(PlanarAlignerTest, LockingGivesUpAfter251StepsAndPullsOut)
{
    InsertAndLock();
    anchor->state = AnchorPhysicsSolverAnchor::Moving;
    StepTimes(250);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Locking);
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), PlanarAligner::PullingOut);
}

TEST_F(PlanarAlignerTest, ChosenAgainWhilePullingOutItInsertsAgain)
{
    InsertAndLock();
    aligner->Stop();
    ASSERT_EQ(aligner->GetState(), PlanarAligner::PullingOut);
    const size_t disabled = anchor->disabledShapes.size();
    anchor->state = AnchorPhysicsSolverAnchor::Moving;
    // Stop left the shapes switched off for the way out, so this Start finds them off already and
    // must not list them again.
    aligner->Start();
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Locking);
    EXPECT_EQ(anchor->disabledShapes.size(), disabled) << "no geometry is listed twice";
}

TEST_F(PlanarAlignerTest, StopWithoutAStartFinishesOrPullsOutFeaturesThatSitTogether)
{
    Build(Vector3(0.4f, 3.0f, 0.4f));
    aligner->Stop();
    EXPECT_EQ(aligner->GetState(), PlanarAligner::Finished);

    PullWorld local;
    local.AddElementAt(StudGrid, Vector3());
    // The studs are the last element only until the tubes are added, so the pointer is taken
    // first.
    PrimitiveElement* studs = local.elements.back().Get();
    PrimitiveElement* tubes = local.AddElementAt(TubeGrid, MiddleStud);
    InterfacePointer<FakeAnchorSolverAnchor> held = local.MakeAnchor(tubes, Vector3(), Vector3());
    RefPointer<PlanarAligner> seated(
        new PlanarAligner(held.Get(), PullWorld::FieldOf(tubes), PullWorld::FieldOf(studs, 0, 4)));
    seated->Stop();
    EXPECT_EQ(seated->GetState(), PlanarAligner::PullingOut);
    EXPECT_TRUE(held->cylindricalJoint.set);
    EXPECT_TRUE(IsNear(held->pull.targetPoint, MiddleStud + Vector3(0.0f, 10.0f, 0.0f)));
}

TEST_F(PlanarAlignerTest, DestroyedWhileLockedItSwitchesCollisionsBackOn)
{
    InsertAndLock();
    aligner->Step(0.0f);
    ASSERT_EQ(aligner->GetState(), PlanarAligner::Locked);
    ASSERT_FALSE(anchor->disabledShapes.empty());
    // This drops the fixture's reference and destroys the aligner, while the anchor lives on to be
    // read.
    aligner = nullptr;
    EXPECT_EQ(anchor->enabledShapes.size(), anchor->disabledShapes.size());
}

} // namespace
} // namespace VARO::Testing
