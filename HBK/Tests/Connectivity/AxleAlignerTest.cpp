/*
 * Drives AxleAligner through its states against a fake anchor that records which joints and pulls
 * are set. Start computes the alignment and picks the first state from where the own body already
 * is; Step then moves from Approaching to OnAxis to Locked, or to Finished when the anchor comes
 * to rest too early. No physics runs: a test plays its part by moving the body with MoveBodyTo and
 * by writing the anchor's state before the next Step. The last test calls ComputeAlignment alone
 * and looks just at the direction chosen.
 */
#include "Connectivity/AxleAligner.h"
#include "PullTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

// Builds one axle field as XML. std::to_string writes six decimals, so 1.6 becomes "1.600000";
// extra is placed inside the tag and must be whole attributes such as grabbing="1".
std::string AxleSnippet(u32 type, float length, const std::string& extra = "")
{
    return "<Axel type=\"" + std::to_string(type) + "\" length=\"" + std::to_string(length) + "\" " + extra +
           "/>";
}

// A target axle standing on the world's Y axis from the origin, and an own axle whose body
// the fake anchor holds.
class AxleAlignerTest : public ::testing::Test
{
protected:
    // Must run before a test touches the members below. The target is placed at the origin and the
    // anchor is made for the own element, so both elements have to exist before the anchor, and
    // the anchor before the aligner.
    void Build(const std::string& ownFields, const Vector3& ownPosition, const std::string& targetFields,
               const Vector3& targetPoint)
    {
        target = pull.AddElementAt(targetFields, Vector3());
        own = pull.AddElementAt(ownFields, ownPosition);
        anchor = pull.MakeAnchor(own, Vector3(), targetPoint);
        aligner = RefPointer<AxleAligner>(
            new AxleAligner(anchor.Get(), PullWorld::FieldOf(own), PullWorld::FieldOf(target)));
    }

    // Declared first so that it is destroyed last: the aligner and then the anchor go before the
    // world whose elements they were built on.
    PullWorld pull;
    PrimitiveElement* target = nullptr;
    PrimitiveElement* own = nullptr;
    InterfacePointer<FakeAnchorSolverAnchor> anchor;
    RefPointer<AxleAligner> aligner;
};

TEST_F(AxleAlignerTest, AnOwnAxleAlreadyOnTheTargetLineIsLockedAtOnce)
{
    // The own axle stands 0.05 off the target's line and parallel to it, which is near enough to
    // skip both the approach and the axis phase.
    Build(AxleSnippet(6, 1.6f), Vector3(0.0f, 2.0f, 0.05f), AxleSnippet(7, 1.6f), Vector3(0.0f, 0.3f, 0.0f));
    aligner->Start();
    EXPECT_EQ(aligner->GetState(), AxleAligner::Locked);
    EXPECT_EQ(aligner->GetAlignment().mode, AxleAligner::Axial);
    ASSERT_TRUE(anchor->cylindricalJoint.set);
    EXPECT_TRUE(IsNear(anchor->cylindricalJoint.targetPoint, Vector3()));
    EXPECT_TRUE(IsNear(anchor->cylindricalJoint.targetAxis, Vector3(0.0f, 1.0f, 0.0f)));
    ASSERT_TRUE(anchor->pull.set);
    // 0.3 / 0.08 is 3.75, which rounds to 4 steps or 0.32.
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, Vector3(0.0f, 0.32f, 0.0f))) << "t 0.3 rounds to 0.32";
    EXPECT_FALSE(anchor->ballJoint.set) << "a pin in a pin hole is not held by a lock";
}

TEST_F(AxleAlignerTest, ApproachesThenGoesOnTheAxisThenLocks)
{
    // The target point at 0.3 is nearer the target's start at 0 than its end at 1.6, so the
    // approach point lies 1.0 below the start.
    Build(AxleSnippet(6, 1.6f), Vector3(5.0f, 0.0f, 0.0f), AxleSnippet(7, 1.6f), Vector3(0.0f, 0.3f, 0.0f));
    aligner->Start();
    ASSERT_EQ(aligner->GetState(), AxleAligner::Approaching);
    EXPECT_TRUE(IsNear(aligner->GetAlignment().approachPoint, Vector3(0.0f, -1.0f, 0.0f)))
        << "1.0 beyond the start nearer the target point";
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, Vector3(0.0f, -1.0f, 0.0f)));
    EXPECT_FALSE(anchor->cylindricalJoint.set);

    // A zero time step is enough, since these transitions depend on the body's position and the
    // anchor's state.
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), AxleAligner::Approaching) << "still 5 away";

    // Now 1.5 from the approach point, inside the 2.0 at which the approach ends; before it was
    // about 5.1.
    PullWorld::MoveBodyTo(own, Vector3(1.5f, -1.0f, 0.0f));
    aligner->Step(0.0f);
    ASSERT_EQ(aligner->GetState(), AxleAligner::OnAxis);
    EXPECT_TRUE(anchor->cylindricalJoint.set);

    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), AxleAligner::OnAxis) << "still moving";

    // Being on the axis is not enough to lock: the anchor must also report that it reached its
    // pull target.
    anchor->state = AnchorPhysicsSolverAnchor::Reached;
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), AxleAligner::Locked);
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, aligner->GetAlignment().lockPoint));
    // Locked is a lasting state, not an end; the aligner counts as finished only in the case where
    // it gave up, shown in the next test.
    EXPECT_FALSE(aligner->IsFinished());
}

TEST_F(AxleAlignerTest, GivesUpWhenTheAnchorRestsOnTheAxisAndStartsAfreshAfterwards)
{
    Build(AxleSnippet(6, 1.6f), Vector3(1.5f, -1.0f, 0.0f), AxleSnippet(7, 1.6f), Vector3(0.0f, 0.3f, 0.0f));
    aligner->Start();
    ASSERT_EQ(aligner->GetState(), AxleAligner::OnAxis) << "within 2.0 of the approach point at once";
    anchor->state = AnchorPhysicsSolverAnchor::AtRest;
    // Drops the calls recorded during Start, so that the list compared below holds just what the
    // giving up causes.
    anchor->TakeCalls();
    aligner->Step(0.0f);
    EXPECT_EQ(aligner->GetState(), AxleAligner::Finished);
    EXPECT_TRUE(aligner->IsFinished());
    // Every kind of hold is removed, in this order, including those an axial alignment did not
    // set. The comparison is exact, so a changed release order fails here too.
    const std::vector<std::string> released = {"RemovePull",
                                               "RemoveBallJoint",
                                               "RemoveLineJoint",
                                               "RemoveReverseLineJoint",
                                               "RemoveOrientationHold",
                                               "RemoveCylindricalJoint"};
    EXPECT_EQ(anchor->TakeCalls(), released);

    anchor->state = AnchorPhysicsSolverAnchor::Moving;
    PullWorld::MoveBodyTo(own, Vector3(5.0f, 0.0f, 0.0f));
    // The old position was close enough to go straight to the axis; from 5.0 away a new Start has
    // to begin with the approach again.
    aligner->Start();
    EXPECT_EQ(aligner->GetState(), AxleAligner::Approaching);
}

TEST_F(AxleAlignerTest, RestartKeepsAnUnchangedApproachAndFollowsAMovedTarget)
{
    Build(AxleSnippet(6, 1.6f), Vector3(5.0f, 0.0f, 0.0f), AxleSnippet(7, 1.6f), Vector3(0.0f, 0.3f, 0.0f));
    aligner->Start();
    anchor->TakeCalls();
    // A second Start while approaching recomputes the alignment but must not disturb an anchor
    // that already pulls to the right place.
    aligner->Start();
    EXPECT_EQ(aligner->GetState(), AxleAligner::Approaching);
    EXPECT_TRUE(anchor->TakeCalls().empty()) << "nothing changed, nothing is set again";

    // Shifts the target point to y 1.4 while the target axle stays where it is. That is 0.2 from
    // the end at 1.6 and 1.4 from the start, so the entry changes sides and the approach point
    // becomes 1.6 + 1.0 = 2.6.
    anchor->targetTransformation.SetTranslationMatrix(Vector3(0.0f, 1.4f, 0.0f));
    aligner->Start();
    EXPECT_EQ(aligner->GetState(), AxleAligner::Approaching);
    EXPECT_TRUE(IsNear(anchor->pull.targetPoint, Vector3(0.0f, 2.6f, 0.0f))) << "now entered from the end";
}

struct ModeCase
{
    const char* what;
    std::string ownFields;
    std::string targetFields;
    s32 mode;
};

// Takes each mode from approach to lock in a world of its own. The mode follows from which of the
// two fields carries the grabbing attribute; without it the pair is axial.
TEST_F(AxleAlignerTest, EachModeSetsItsOwnAxisHold)
{
    const ModeCase cases[] = {
        {"plain axial", AxleSnippet(6, 1.6f), AxleSnippet(7, 1.6f), AxleAligner::Axial},
        {"the own field grabs", AxleSnippet(6, 1.6f, "grabbing=\"1\""), AxleSnippet(7, 1.6f),
         AxleAligner::OwnGrabs},
        {"the target grabs", AxleSnippet(7, 1.6f), AxleSnippet(6, 1.6f, "grabbing=\"1\""),
         AxleAligner::TargetGrabs},
    };
    for (const ModeCase& c : cases)
    {
        PullWorld local;
        PrimitiveElement* targetElement = local.AddElementAt(c.targetFields, Vector3());
        PrimitiveElement* ownElement = local.AddElementAt(c.ownFields, Vector3(5.0f, 0.0f, 0.0f));
        InterfacePointer<FakeAnchorSolverAnchor> held =
            local.MakeAnchor(ownElement, Vector3(), Vector3(0, 0.3f, 0));
        RefPointer<AxleAligner> driver(
            new AxleAligner(held.Get(), PullWorld::FieldOf(ownElement), PullWorld::FieldOf(targetElement)));
        driver->Start();
        ASSERT_EQ(driver->GetAlignment().mode, c.mode) << c.what;
        // Puts the body on the approach point itself, so the next Step finds it within reach
        // whatever point the mode chose.
        PullWorld::MoveBodyTo(ownElement, driver->GetAlignment().approachPoint);
        driver->Step(0.0f);
        ASSERT_EQ(driver->GetState(), AxleAligner::OnAxis) << c.what;
        // The three axis holds exclude each other, and the orientation hold goes only with the
        // reverse line joint. Comparing each flag with the mode also catches a hold left on in the
        // wrong mode.
        EXPECT_EQ(held->cylindricalJoint.set, c.mode == AxleAligner::Axial) << c.what;
        EXPECT_EQ(held->reverseLineJoint.set, c.mode == AxleAligner::OwnGrabs) << c.what;
        EXPECT_EQ(held->orientationHold.set, c.mode == AxleAligner::OwnGrabs) << c.what;
        EXPECT_EQ(held->lineJoint.set, c.mode == AxleAligner::TargetGrabs) << c.what;
        if (c.mode == AxleAligner::OwnGrabs)
        {
            // While on the axis a grabbing clip is kept 0.5 to the side, with a negative sign when
            // the own field grabs and a positive one when the target does. Locking brings the
            // offset to 0, which closes the clip onto the axle.
            EXPECT_FLOAT_EQ(held->reverseLineJoint.value, -0.5f);
            EXPECT_FLOAT_EQ(held->orientationHold.value, 0.001f);
            EXPECT_TRUE(IsNear(held->reverseLineJoint.offsetDirection, Vector3(-1.0f, 0.0f, 0.0f)));
        }
        if (c.mode == AxleAligner::TargetGrabs)
        {
            EXPECT_FLOAT_EQ(held->lineJoint.value, 0.5f);
            EXPECT_TRUE(IsNear(driver->GetAlignment().approachPoint, Vector3(-0.5f, 0.0f, 0.0f)))
                << "beside the start, on the clip's open side";
        }
        held->state = AnchorPhysicsSolverAnchor::Reached;
        driver->Step(0.0f);
        EXPECT_EQ(driver->GetState(), AxleAligner::Locked) << c.what;
        if (c.mode == AxleAligner::OwnGrabs)
        {
            EXPECT_FLOAT_EQ(held->reverseLineJoint.value, 0.0f) << "locked on the axis itself";
        }
        if (c.mode == AxleAligner::TargetGrabs)
        {
            EXPECT_FLOAT_EQ(held->lineJoint.value, 0.0f) << "locked on the axis itself";
        }
    }
}

TEST_F(AxleAlignerTest, AStepperOnASmoothAxleIsLockedAtAnEnd)
{
    // The step for this pair is the smooth axle's length of 2.0: 0.9 / 2.0 is 0.45, which rounds
    // to 0 and so to the start. The own axle already stands on the line, so Start locks it at
    // once.
    Build(AxleSnippet(3, 0.8f), Vector3(0.0f, 3.0f, 0.0f), AxleSnippet(2, 2.0f), Vector3(0.0f, 0.9f, 0.0f));
    aligner->Start();
    ASSERT_EQ(aligner->GetState(), AxleAligner::Locked);
    EXPECT_TRUE(IsNear(aligner->GetAlignment().lockPoint, Vector3())) << "t 0.9 rounds to the start";
    ASSERT_TRUE(anchor->ballJoint.set) << "the pair is held by a lock";
    EXPECT_TRUE(IsNear(anchor->ballJoint.targetPoint, Vector3()));
}

TEST_F(AxleAlignerTest, EndBallsDecideTheReversalOfAnAxialInsertion)
{
    Matrix3D upsideDown;
    // Half a turn about X makes the own axle's Y axis point down, against the target's.
    upsideDown.SetRotationX(3.14159265f);
    upsideDown.SetTranslation(Vector3(5.0f, 2.0f, 0.0f));
    const std::string axle = AxleSnippet(6, 1.6f);
    const std::string ballAtStart = R"(<Ball type="499500"/>)";
    const std::string ballAtEnd = R"(<Ball type="499500" ty="1.6"/>)";
    const std::string lowBallAtEnd = R"(<Ball type="499499" ty="1.6"/>)";
    struct BallCase
    {
        const char* what;
        std::string fields;
        bool reversed;
    };
    // The own axle points against the target; the target point lies nearer its start.
    const BallCase cases[] = {
        {"no balls: opposite axles are reversed", axle, true},
        {"balls at both ends: never reversed", axle + ballAtStart + ballAtEnd, false},
        {"a ball at the end only, entered from the start: reversed", axle + ballAtEnd, true},
        {"a ball at the start only, entered from the start: kept", axle + ballAtStart, false},
        {"a joint type below the bound is no end ball", axle + ballAtStart + lowBallAtEnd, false},
    };
    for (const BallCase& c : cases)
    {
        PullWorld local;
        PrimitiveElement* targetElement = local.AddElementAt(AxleSnippet(7, 1.6f), Vector3());
        PrimitiveElement* ownElement = local.AddElement(c.fields, upsideDown);
        InterfacePointer<FakeAnchorSolverAnchor> held =
            local.MakeAnchor(ownElement, Vector3(), Vector3(0, 0.3f, 0));
        // Start is not called, so the result comes from the geometry and the fields alone, without
        // a state change.
        AxleAligner driver(held.Get(), PullWorld::FieldOf(ownElement), PullWorld::FieldOf(targetElement));
        AxleAligner::Alignment alignment;
        driver.ComputeAlignment(alignment);
        // The own axis direction is given in the body's frame and is turned by the body's pose
        // before it is compared. Kept, it is (0, -1, 0) in the world; reversed, it is (0, 1, 0),
        // the same way as the target's axis.
        const Vector3 unturned(0.0f, -1.0f, 0.0f);
        const Vector3 expected = c.reversed ? unturned * -1.0f : unturned;
        EXPECT_TRUE(IsNear(alignment.ownAxisDirection.GetRotated(PullWorld::BodyPose(ownElement)), expected))
            << c.what;
    }
}

} // namespace
} // namespace VARO::Testing
