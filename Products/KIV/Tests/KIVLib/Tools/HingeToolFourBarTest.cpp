#include "KIVLib/Tools/HingeTool.h"

#include "Base/Key.h"
#include "Base/ManualClock.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "FourBarTestSupport.h"
#include "KIVLib/Tools/UndoHingeTool.h"
#include "Physics/BulletContactCollector.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// The closed four-bar, with the hinge tool current on it.
class HingeToolFourBarTest : public FourBarFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HingeToolFixture::SetUp());
        Build(1.6f);
    }

    void Build(float width)
    {
        BuildFourBar(width);
        Attach(tool.Get());
        tool->GetAnglePanel()->SetPosition(Vector2(kWidth, kHeight));
    }

    // How far a hinge's two sides stand apart: at the pivot and one unit along the axis.
    static float HingeGap(PhysicsConnection* hinge)
    {
        float gap = 0.0f;
        Vector3 ends[2][2];
        for (int side = 0; side < 2; ++side)
        {
            Matrix3D pose;
            hinge->GetElement(side == 0)->GetTransformation(pose);
            Vector3 axis, point;
            hinge->GetLocalFrame(side == 0, &axis, nullptr, &point);
            ends[side][0] = point * pose;
            ends[side][1] = (point + axis) * pose;
        }
        for (int end = 0; end < 2; ++end)
            gap = std::max(gap, Distance(ends[0][end], ends[1][end]));
        return gap;
    }

    // Ten arrow presses one way and ten the other, every hinge gap checked after each.
    void PressTenForwardAndTenBack();

    RigidConnection* Selected() const
    {
        return tool->GetManipulator() ? tool->GetManipulator()->GetRigidConnection() : nullptr;
    }
};

TEST_F(HingeToolFourBarTest, TheBricksFormFourBarsJoinedByFourHinges)
{
    RigidElement* base = RigidOfBrick(ground.Get());
    RigidElement* left = RigidOfBrick(lower[0].top.Get());
    RigidElement* right = RigidOfBrick(lower[1].top.Get());
    RigidElement* top = RigidOfBrick(coupler.Get());
    for (RigidElement* bar : {base, left, right, top})
        ASSERT_TRUE(bar);
    EXPECT_EQ(RigidOfBrick(lower[0].base.Get()), base);
    EXPECT_EQ(RigidOfBrick(lower[1].base.Get()), base);
    EXPECT_EQ(RigidOfBrick(upper[0].base.Get()), left);
    EXPECT_EQ(RigidOfBrick(upper[1].base.Get()), right);
    EXPECT_EQ(RigidOfBrick(upper[0].top.Get()), top);
    EXPECT_EQ(RigidOfBrick(upper[1].top.Get()), top);
    EXPECT_NE(base, left);
    EXPECT_NE(base, right);
    EXPECT_NE(left, right);
    EXPECT_NE(left, top);
    EXPECT_NE(right, top);
}

TEST_F(HingeToolFourBarTest, ClickingTheCouplerAgainStepsThroughItsTwoHinges)
{
    const Vector2 at = ScreenOf(coupler.Get());
    Click(at);
    RigidConnection* first = Selected();
    ASSERT_TRUE(first);
    ASSERT_EQ(tool->GetJointType(), PhysicsConnectionType::Hinge);
    const Vector3 firstPivot = tool->GetPivot();
    EXPECT_NEAR(firstPivot.y, kUpperPivot, 1e-3f);
    Click(at);
    RigidConnection* second = Selected();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The coupler's other hinge, on the other upright.
    EXPECT_NEAR(std::fabs(tool->GetPivot().x - firstPivot.x), gap, 1e-3f);
    EXPECT_NEAR(tool->GetPivot().y, kUpperPivot, 1e-3f);
    Click(at);
    EXPECT_EQ(Selected(), first);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(HingeToolFourBarTest, ATurnMovesTheLoopAsOneAndIsOneUndoStep)
{
    // The loop's solver works against a deadline: a still clock keeps a busy machine from
    // cutting the turn short.
    ManualClock clock;
    Click(ScreenOf(lower[0].top.Get()));
    ASSERT_TRUE(Selected());
    ASSERT_EQ(tool->GetJointType(), PhysicsConnectionType::Hinge);
    // The clicked upright turns on the selected hinge; the bar on that hinge's other side
    // stays where it is.
    const bool onCoupler = tool->GetPivot().y > 0.5f * (kLowerPivot + kUpperPivot);
    Brick* still = onCoupler ? coupler.Get() : ground.Get();
    Brick* carried = onCoupler ? ground.Get() : coupler.Get();
    const std::vector<Matrix3D> before = Poses();
    const Matrix3D stillBefore = WorldOf(still);
    const Matrix3D carriedBefore = WorldOf(carried);
    const float start = HingeAngle();

    PressKey(Key::LeftArrow);
    const float turned = HingeAngle() - start;
    ASSERT_NEAR(std::fabs(turned), HingeTool::ArrowKeyStep, 0.02f);
    EXPECT_TRUE(WorldOf(still).IsEqual(stillBefore, 1e-4f));
    // A parallelogram: the opposite bar shifts without tilting, both uprights lean alike.
    EXPECT_FALSE(WorldOf(carried).IsEqual(carriedBefore, 0.1f));
    EXPECT_NEAR(UpOf(carried).y, 1.0f, 1e-3f);
    const Vector3 leftUp = UpOf(lower[0].top.Get());
    EXPECT_NEAR(std::fabs(leftUp.x), std::sin(std::fabs(turned)), 0.02f);
    EXPECT_NEAR(Dot(UpOf(lower[1].top.Get()), leftUp), 1.0f, 1e-3f);
    // The turn and the end of the selection are one step, which puts the whole loop back.
    Click(Vector2(2.0f, 2.0f));
    EXPECT_FALSE(tool->GetOpenEdit());
    ASSERT_EQ(UndoCount(), 1u);
    undo->Undo();
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_TRUE(SamePoses(Poses(), before, 1e-3f));
}

// Arrow presses walk the loop out and back: each turn leaves the loop closed, so the next
// one starts from it, and every hinge holds within the placement tolerance.
TEST_F(HingeToolFourBarTest, TenPressesForwardAndTenBackKeepEveryHingeClosed)
{
    ManualClock clock;
    Click(ScreenOf(lower[0].top.Get()));
    ASSERT_TRUE(Selected());
    ASSERT_NO_FATAL_FAILURE(PressTenForwardAndTenBack());
}

// The ground turns on the same hinge as well, the loop moving against the upright.
TEST_F(HingeToolFourBarTest, TheOtherSideOfTheHingeTurnsTheLoopToo)
{
    ManualClock clock;
    Click(ScreenOf(ground.Get()));
    ASSERT_TRUE(Selected());
    ASSERT_NO_FATAL_FAILURE(PressTenForwardAndTenBack());
}

void HingeToolFourBarTest::PressTenForwardAndTenBack()
{
    ASSERT_EQ(tool->GetJointType(), PhysicsConnectionType::Hinge);
    std::vector<PhysicsConnection*> hinges;
    for (RigidElement* bar : {RigidOfBrick(lower[0].top.Get()), RigidOfBrick(lower[1].top.Get())})
        for (u32 i = 0; i < bar->GetConnections().GetSize(); ++i)
            hinges.push_back(bar->GetConnections().GetConnection(i)->GetPhysicsConnection());
    ASSERT_EQ(hinges.size(), 4u);
    const float start = HingeAngle();
    const struct
    {
        Key key;
        float direction;
    } ways[] = {{Key::LeftArrow, 1.0f}, {Key::RightArrow, -1.0f}};
    float reached = start;
    float forward = 1.0f;
    for (const auto& way : ways)
    {
        u32 moves = 0;
        for (int press = 0; press < 10; ++press)
        {
            SCOPED_TRACE(testing::Message() << "press " << press << " direction " << way.direction);
            PressKey(way.key);
            if (std::fabs(HingeAngle() - reached) > 0.5f * HingeTool::ArrowKeyStep)
                ++moves;
            reached = HingeAngle();
            for (PhysicsConnection* hinge : hinges)
                EXPECT_LT(HingeGap(hinge), BulletContactCollector::placementTolerance);
        }
        // The lean goes on in steps until an upright meets something or a hinge its limit.
        EXPECT_GE(moves, 4u) << "direction " << way.direction;
        if (way.direction > 0.0f)
            forward = reached > start ? 1.0f : -1.0f;
        // Forward leans one way; back leans through the start to the other.
        EXPECT_GT((reached - start) * forward * way.direction, 3.0f * HingeTool::ArrowKeyStep)
            << "direction " << way.direction;
    }
}

// Side by side the uprights touch: their volumes' clearance lets the loop lean an arrow
// step of 18 degrees, not twice that. The deeper turn is refused, nothing moves and no undo
// step is left.
class HingeToolTightFourBarTest : public HingeToolFourBarTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(HingeToolFixture::SetUp());
        Build(0.8f);
    }
};

TEST_F(HingeToolTightFourBarTest, ARefusedTurnMovesNothingAndLeavesNoUndoStep)
{
    // Refused for the touching uprights, not for a deadline.
    ManualClock clock;
    EXPECT_NE(RigidOfBrick(lower[0].top.Get()), RigidOfBrick(ground.Get()));
    EXPECT_NE(RigidOfBrick(lower[0].top.Get()), RigidOfBrick(coupler.Get()));
    Click(ScreenOf(lower[0].top.Get()));
    ASSERT_TRUE(Selected());
    const std::vector<Matrix3D> before = Poses();
    const float start = HingeAngle();
    tool->TurnBy(2.0f * HingeTool::ArrowKeyStep);
    EXPECT_NEAR(HingeAngle(), start, 1e-4f);
    EXPECT_TRUE(SamePoses(Poses(), before, 1e-4f));
    Click(Vector2(2.0f, 2.0f));
    EXPECT_FALSE(tool->GetOpenEdit());
    EXPECT_EQ(UndoCount(), 0u);
}

} // namespace
} // namespace VARO
