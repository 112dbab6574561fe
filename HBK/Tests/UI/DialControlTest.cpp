/*
 * Checks how a dial turns mouse points into angles, turns its pointer picture and reports changes.
 * The fixture gives the dial its pointer geometry, hangs it on the background and connects a log
 * that stores the reported changes in order. Most of the tests call the dial directly; the drag
 * test feeds mouse events to the window and pumps its messages before it looks at the state, the
 * angle and the log.
 */
#include "UI/DialControl.h"

#include "ControlKitTestSupport.h"

#include <cmath>
#include <numbers>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

class AngleLog : public DialControlObserver
{
public:
    // Stored new angle first, so `first` is where the dial went and `second` where it came from.
    void OnAngleChanged(DialControl*, float newAngle, float oldAngle) override
    {
        changes.push_back({newAngle, oldAngle});
    }
    std::vector<std::pair<float, float>> changes;
};

// The hinge tool's dial: a 30 × 80 pointer turning about (15.5, 72), placed at (100, 100).
class DialControlTest : public ControlKitFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dial->SetPointerGeometry(Vector2(30.0f, 80.0f), Vector2(15.5f, 72.0f)));
        ASSERT_TRUE(dial->SetParent(Background(), nullptr));
        dial->SetPosition(Vector2(100.0f, 100.0f));
        log->Connect(dial.Get());
    }

    // A window point at an offset from the dial's centre.
    Vector2 FromCentre(float dx, float dy) const
    {
        // With a size of 147 the centre lies at 100 + 73.5, so FromCentre(0, -50) is the window
        // point (173.5, 123.5).
        return dial->GetPosition() + dial->GetSize() * 0.5f + Vector2(dx, dy);
    }

    void Move(const Vector2& to)
    {
        window->OnMouseMove(to);
        window->PumpMessages();
    }

    RefPointer<DialControl> dial = Make<DialControl>(manager.Get());
    RefPointer<AngleLog> log = Make<AngleLog>();
};

TEST_F(DialControlTest, TheAngleFromAPointGrowsClockwiseFromStraightUp)
{
    const Vector2 size(100.0f, 100.0f);
    // y grows downwards, so (50, 10) is straight above the centre. The last point is 1 left of and
    // 50 above it: atan(1/50) is about 0.02, and the result must be just under a full turn instead
    // of -0.02.
    const struct
    {
        Vector2 point;
        float angle;
    } cases[] = {
        {Vector2(50.0f, 10.0f), 0.0f},       {Vector2(90.0f, 50.0f), Pi / 2},
        {Vector2(50.0f, 90.0f), Pi},         {Vector2(10.0f, 50.0f), 3 * Pi / 2},
        {Vector2(90.0f, 10.0f), Pi / 4},     {Vector2(49.0f, 0.0f), 2 * Pi - 0.02f},
    };
    for (const auto& c : cases)
    {
        const float angle = DialControl::AngleAt(size, c.point);
        EXPECT_NEAR(angle, c.angle, 1e-3f) << c.point.x << ',' << c.point.y;
        EXPECT_GE(angle, 0.0f);
        EXPECT_LT(angle, 2 * Pi);
    }
}

TEST_F(DialControlTest, ThePointerFitsTurningAboutTheCentre)
{
    // The pivot's farthest corner is the top left: sqrt(15.5² + 72²) is about 73.65, and twice
    // that is 147.3.
    EXPECT_NEAR(DialControl::PointerReach(Vector2(30.0f, 80.0f), Vector2(15.5f, 72.0f)) * 2.0f, 147.3f, 0.01f);
    // The framework keeps whole pixels.
    EXPECT_EQ(dial->GetMinSize(), Vector2(147.0f, 147.0f));
    EXPECT_EQ(dial->GetSize(), Vector2(147.0f, 147.0f));
    ASSERT_EQ(dial->GetStateDescriptions().GetSize(), 4u);
    const u32 cursors[] = {1, 2, 3, 1};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(dial->GetStateDescriptions()[i].cursorShape, cursors[i]);
}

TEST_F(DialControlTest, SetAngleNotifiesOnlyChangesAndKeepsTheValueAsGiven)
{
    // The dial starts at 0, so this sets nothing new.
    dial->SetAngle(0.0f);
    EXPECT_TRUE(log->changes.empty());
    dial->SetAngle(1.0f);
    dial->SetAngle(1.0f);
    // More than a full turn is neither wrapped nor clamped, unlike the result of AngleAt.
    dial->SetAngle(2 * Pi + 0.1f);
    ASSERT_EQ(log->changes.size(), 2u);
    EXPECT_EQ(log->changes[0], std::make_pair(1.0f, 0.0f));
    EXPECT_EQ(log->changes[1], std::make_pair(2 * Pi + 0.1f, 1.0f));
    EXPECT_EQ(dial->GetAngle(), 2 * Pi + 0.1f);
}

TEST_F(DialControlTest, TheTurnedPointerLiesWhereTheAngleSays)
{
    // At 0 the pivot sits on the centre and the tip straight above it.
    const Vector2 centre(73.0f, 73.0f);
    // The picture's top edge is 72 above the pivot, so x = 15.5, y = 0 must land 72 from the
    // centre at whatever angle.
    const Vector3 tip = Vector3(15.5f, 0.0f, 0.0f) * dial->GetTransform();
    EXPECT_NEAR(tip.x, centre.x, 1e-4f);
    EXPECT_NEAR(tip.y, centre.y - 72.0f, 1e-4f);
    EXPECT_TRUE(dial->HitTest(centre + Vector2(0.0f, -60.0f)));
    // Inside the dial's rectangle but off the pointer, which reaches only about 15 pixels
    // sideways: the hit test follows the turned picture.
    EXPECT_FALSE(dial->HitTest(centre + Vector2(60.0f, 0.0f)));
    // A quarter turn points it right.
    dial->SetAngle(Pi / 2);
    const Vector3 turned = Vector3(15.5f, 0.0f, 0.0f) * dial->GetTransform();
    EXPECT_NEAR(turned.x, centre.x + 72.0f, 1e-3f);
    EXPECT_NEAR(turned.y, centre.y, 1e-3f);
    EXPECT_TRUE(dial->HitTest(centre + Vector2(60.0f, 0.0f)));
    EXPECT_FALSE(dial->HitTest(centre + Vector2(0.0f, -60.0f)));
}

TEST_F(DialControlTest, DraggingThePointerReportsEveryAngleAndWrapsAtTheTop)
{
    // Over the pointer above the centre, then a drag round to the left and across the top.
    Move(FromCentre(0.0f, -51.0f));
    Move(FromCentre(0.0f, -50.0f));
    EXPECT_EQ(dial->GetState(), DialControl::StateOver);
    Move(FromCentre(50.0f, 0.0f));
    EXPECT_EQ(dial->GetState(), DialControl::StateNormal);
    Move(FromCentre(0.0f, -50.0f));
    window->OnMouseDown(FromCentre(0.0f, -50.0f), 0);
    window->PumpMessages();
    EXPECT_EQ(dial->GetState(), DialControl::StatePressed);
    Move(FromCentre(-50.0f, 0.0f));
    // The button is still down, yet the state during the drag is Over, not Pressed.
    EXPECT_EQ(dial->GetState(), DialControl::StateOver);
    EXPECT_NEAR(dial->GetAngle(), 3 * Pi / 2, 1e-3f);
    // One pixel left of the top gives 2π - 0.02, about 6.26; one pixel right gives 0.02, not 6.30.
    Move(FromCentre(-1.0f, -50.0f));
    const float beforeTop = dial->GetAngle();
    Move(FromCentre(1.0f, -50.0f));
    EXPECT_GT(beforeTop, 6.2f);
    ASSERT_FALSE(log->changes.empty());
    EXPECT_NEAR(log->changes.back().first, 0.02f, 1e-3f);
    EXPECT_EQ(log->changes.back().second, beforeTop);
    window->OnMouseUp(FromCentre(1.0f, -50.0f), 0);
    window->PumpMessages();
    EXPECT_FALSE(manager->IsMouseCaptured());
    dial->SetEnable(false);
    EXPECT_EQ(dial->GetState(), DialControl::StateDisabled);
}

TEST_F(DialControlTest, ADialWithoutPicturesDrawsNothing)
{
    ControlRenderContext context = ContextFor(*dial);
    // Forgets earlier calls, so that only those made by Draw are counted.
    recorder.ClearCalls();
    dial->Draw(context);
    EXPECT_EQ(recorder.CountCalls("glDrawArrays") + recorder.CountCalls("glDrawElements"), 0u);
    EXPECT_FALSE(dial->NeedsRedraw());
}

} // namespace
