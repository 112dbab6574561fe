/*
 * Checks the DragControl function, which moves or resizes a control from a drag state, an action
 * and a mouse point given in the control's own coordinates. Each test starts with a 200 × 150
 * control at (100, 100) and a state that allows both kinds of drag. The state is also an output: a
 * right-edge drag rewrites its grab point, so successive calls must share one state.
 */
#include "UI/DragControl.h"

#include "ControlTestSupport.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

class DragControlTest : public ControlFixture
{
protected:
    DragControlTest()
    {
        control = Make(Background(), Rect(Vector2(100.0f, 100.0f), 200.0f, 150.0f));
        state.sizeAllowed = true;
        state.positionAllowed = true;
        state.minimumSize = Vector2(30.0f, 28.0f);
    }

    RefPointer<Control> control;
    DragState state;
};

TEST_F(DragControlTest, AMoveKeepsTheGrabbedPointUnderTheMouse)
{
    state.grabPoint = Vector2(5.0f, 5.0f);
    // The mouse is (10, 2) away from the grabbed point, and the control shifts by just that.
    DragControl(state, DragMove, Vector2(15.0f, 7.0f), control.Get());
    EXPECT_EQ(control->GetPosition(), Vector2(110.0f, 102.0f));
}

TEST_F(DragControlTest, AConstrainedMoveStopsAtTheBounds)
{
    state.grabPoint = Vector2(0.0f, 0.0f);
    state.constrained = true;
    state.bounds = Rect(0, 0, 800, 600);
    // The mouse is at (900, 650) in the parent.
    DragControl(state, DragMove, Vector2(800.0f, 550.0f), control.Get());
    // The bounds limit the top-left corner itself; the control's far edges may lie beyond them.
    EXPECT_EQ(control->GetPosition(), Vector2(800.0f, 600.0f));
}

TEST_F(DragControlTest, ALeftEdgeDraggedPastTheMinimumKeepsTheRightEdge)
{
    state.grabPoint = Vector2(0.0f, 50.0f);
    // The right edge stands at 100 + 200 = 300. The mouse asks for a negative width, so the
    // minimum of 30 holds and the left edge stops at 300 - 30 = 270.
    DragControl(state, DragLeft, Vector2(500.0f, 50.0f), control.Get());
    EXPECT_EQ(control->GetPosition(), Vector2(270.0f, 100.0f));
    EXPECT_EQ(control->GetSize(), Vector2(30.0f, 150.0f));
}

TEST_F(DragControlTest, ATopLeftCornerStopsAtTheControlsOwnMinimumToo)
{
    control->SetMinSize(Vector2(50.0f, 60.0f));
    state.grabPoint = Vector2(0.0f, 0.0f);
    // The mouse would leave 10 × 10. The larger of the two minimums wins, and the bottom-right
    // corner stays at (300, 250), which gives (300 - 50, 250 - 60).
    DragControl(state, DragTopLeft, Vector2(190.0f, 140.0f), control.Get());
    EXPECT_EQ(control->GetSize(), Vector2(50.0f, 60.0f));
    EXPECT_EQ(control->GetPosition(), Vector2(250.0f, 190.0f));
}

TEST_F(DragControlTest, ARightEdgeKeepsTheGrabPointsDistanceFromIt)
{
    // Grabbed 5 pixels inside the right edge, so the width becomes the mouse's x plus 5.
    state.grabPoint = Vector2(195.0f, 10.0f);
    DragControl(state, DragRight, Vector2(215.0f, 10.0f), control.Get());
    EXPECT_EQ(control->GetSize(), Vector2(220.0f, 150.0f));
    // Had the grab point stayed at 195, the next call would add 30 to the width instead of 10.
    EXPECT_EQ(state.grabPoint.x, 215.0f);
    DragControl(state, DragRight, Vector2(225.0f, 10.0f), control.Get());
    EXPECT_EQ(control->GetSize(), Vector2(230.0f, 150.0f));

    // The control's maximum stops it; the grab point follows the real size.
    control->SetMaxSize(Vector2(240.0f, 1000.0f));
    DragControl(state, DragRight, Vector2(300.0f, 10.0f), control.Get());
    EXPECT_EQ(control->GetSize(), Vector2(240.0f, 150.0f));
    // 240 - 5: the distance to the edge survives even though the mouse went on to 300.
    EXPECT_EQ(state.grabPoint.x, 235.0f);
    EXPECT_EQ(control->GetPosition(), Vector2(100.0f, 100.0f));
}

TEST_F(DragControlTest, TheBottomRightCornerGrowsBothAxes)
{
    state.grabPoint = Vector2(200.0f, 150.0f);
    DragControl(state, DragBottomRight, Vector2(230.0f, 170.0f), control.Get());
    EXPECT_EQ(control->GetSize(), Vector2(230.0f, 170.0f));
    EXPECT_EQ(control->GetPosition(), Vector2(100.0f, 100.0f));
}

TEST_F(DragControlTest, RefusedDragsChangeNothing)
{
    state.grabPoint = Vector2(0.0f, 0.0f);
    state.sizeAllowed = false;
    DragControl(state, DragLeft, Vector2(50.0f, 0.0f), control.Get());
    // Stays off for the remaining calls, so the last two run with sizing allowed and moving
    // refused.
    state.positionAllowed = false;
    DragControl(state, DragMove, Vector2(50.0f, 50.0f), control.Get());
    state.sizeAllowed = true;
    DragControl(state, 2, Vector2(50.0f, 50.0f), control.Get());
    DragControl(state, DragNothing, Vector2(50.0f, 50.0f), control.Get());
    EXPECT_EQ(control->GetRect(), Rect(Vector2(100.0f, 100.0f), 200.0f, 150.0f));
}

} // namespace
