#include "KIVLib/Tools/HingeTool.h"

#include "Base/Key.h"
#include "Base/ManualClock.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "FourBarTestSupport.h"
#include "KIVLib/Tools/UndoHingeTool.h"
#include "PhysicsInterfaces/PhysicsConnection.h"

#include <gtest/gtest.h>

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

// Side by side the uprights touch, so the loop cannot lean: the turn is refused, nothing
// moves and no undo step is left.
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
    PressKey(Key::LeftArrow);
    EXPECT_NEAR(HingeAngle(), start, 1e-4f);
    EXPECT_TRUE(SamePoses(Poses(), before, 1e-4f));
    Click(Vector2(2.0f, 2.0f));
    EXPECT_FALSE(tool->GetOpenEdit());
    EXPECT_EQ(UndoCount(), 0u);
}

} // namespace
} // namespace VARO
