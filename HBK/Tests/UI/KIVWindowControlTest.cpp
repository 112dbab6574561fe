/*
 * Exercises the framed window: which part of the frame a point hits, how content and frame size
 * each other, collapsing to the caption bar, dragging, and activation by focus. The fixture's
 * window is 200 x 150 at (100, 100), and the expected numbers derive from that. Mouse input passes
 * through the native window and is pumped to the controls, while sizes, content and focus are set
 * directly. Sizing runs both ways: the frame lays out its content, and a later resize of the
 * content resizes the frame.
 */
#include "UI/KIVWindowControl.h"

#include "ControlKitTestSupport.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

class KIVWindowControlTest : public ControlKitFixture
{
protected:
    // The pointer is parked in a far corner so it does not hover over the frame. Create is called
    // twice with different jobs: the window's own version comes first, then the qualified Control
    // version gives the frame its parent and rectangle.
    KIVWindowControlTest()
    {
        window->OnMouseMove(Vector2(790, 590));
        window->PumpMessages();
        EXPECT_TRUE(frame->Create(true, false));
        EXPECT_TRUE(
            frame->Control::Create(Background(), nullptr, 7, Rect(Vector2(100, 100), 200, 150), 1, true));
    }

    // The caller must keep the returned pointer for as long as it uses the control, because
    // SetContent with another control takes this one out of the tree.
    RefPointer<Control> MakeContent(float width, float height)
    {
        RefPointer<Control> made = Make<Control>(manager.Get());
        made->Create(Background(), nullptr, 7, Rect(Vector2(0, 0), width, height), 1, true);
        return made;
    }
    void Press(const Vector2& root)
    {
        window->OnMouseMove(root);
        window->OnMouseDown(root, 0);
        window->PumpMessages();
    }
    void Move(const Vector2& root)
    {
        window->OnMouseMove(root);
        window->PumpMessages();
    }
    void Release(const Vector2& root)
    {
        window->OnMouseUp(root, 0);
        window->PumpMessages();
    }

    RefPointer<KIVWindowControl> frame = Make<KIVWindowControl>(manager.Get());
};

TEST_F(KIVWindowControlTest, FrameHitCodes)
{
    const float w = frame->GetSize().x;
    const float h = frame->GetSize().y;
    // Border codes add up: 4 is left, 8 top, 16 right and 32 bottom, so the top left corner is 12
    // and the bottom right 48. The caption gives 1. The code 49 is not a sum of borders here; it
    // is returned both for the interior and for points outside, such as x = w, since the right
    // edge itself is excluded.
    const std::pair<Vector2, u32> cases[] = {{{0, 0}, 12},      {{1, 10}, 4},         {{20, 10}, 1},
                                             {{20, 20}, 49},    {{w, 5}, 49},         {{w - 1, 2}, 24},
                                             {{w - 5, 50}, 16}, {{w - 1, h - 1}, 48}, {{1, h - 1}, 36},
                                             {{50, 1}, 8},      {{50, h - 2}, 32},    {{-1, 5}, 49}};
    for (const auto& [point, code] : cases)
        EXPECT_EQ(frame->HitTestFrame(point), code) << point.x << "," << point.y;
}

TEST_F(KIVWindowControlTest, ContentFillsTheFrameAndSizesIt)
{
    RefPointer<Control> content = MakeContent(300, 100);
    frame->SetContent(content.Get());
    EXPECT_EQ(content->GetParent(), frame.Get());
    EXPECT_EQ(frame->GetFirstChild(), content.Get());
    // The frame keeps 2 pixels on the left, 18 above, 12 on the right and 10 below, so 200 x 150
    // leaves an area from (2, 18) to (188, 140). The content's own 300 x 100 is overridden.
    EXPECT_EQ(content->GetRect(), Rect(2, 18, 188, 140));
    // The content's own resize wraps the window around it.
    content->SetSize(Vector2(300, 100));
    // The same margins applied the other way: 300 + 2 + 12 = 314 and 100 + 18 + 10 = 128.
    EXPECT_EQ(frame->GetSize(), Vector2(314, 128));
    EXPECT_EQ(frame->GetCaptionRect(), Rect(10, 0, 259, 16));
    EXPECT_EQ(frame->GetMinimizeButton()->GetPosition(), Vector2(290, 3));
    // Replaced, the old content leaves and no longer sizes the window.
    RefPointer<Control> other = MakeContent(50, 50);
    frame->SetContent(other.Get());
    EXPECT_EQ(content->GetParent(), nullptr);
    // The 50 x 50 control did not shrink the frame when it was set, and the detached one must no
    // longer do so either.
    content->SetSize(Vector2(10, 10));
    EXPECT_EQ(frame->GetSize(), Vector2(314, 128));
}

TEST_F(KIVWindowControlTest, MinimiseCollapsesToTheCaptionBar)
{
    RefPointer<Control> content = MakeContent(300, 100);
    frame->SetContent(content.Get());
    content->SetSize(Vector2(300, 100));
    frame->Minimize();
    // The width stays, and the height falls to the 18 above and 10 below the content.
    EXPECT_EQ(frame->GetSize(), Vector2(314, 28));
    EXPECT_FALSE(content->IsVisible());
    EXPECT_FALSE(frame->GetMinimizeButton()->IsVisible());
    EXPECT_TRUE(frame->GetRestoreButton()->IsVisible());
    // Resizing is refused while collapsed.
    frame->SetSize(Vector2(400, 300));
    EXPECT_EQ(frame->GetSize(), Vector2(314, 28));
    frame->Restore();
    // The refused 400 x 300 was not stored for later: restoring brings back the size from before
    // the collapse.
    EXPECT_EQ(frame->GetSize(), Vector2(314, 128));
    EXPECT_TRUE(content->IsVisible());
    // Without content the collapsed window is 20 wide, below the minimum for open windows.
    frame->SetContent(nullptr);
    frame->Minimize();
    EXPECT_EQ(frame->GetSize(), Vector2(20, 28));
    // The base window collapses to height 0, so the 28 above comes from the derived frame's
    // margins.
    RefPointer<WindowControl> plain = Make<WindowControl>(manager.Get());
    plain->Control::Create(Background(), nullptr, 7, Rect(Vector2(0, 0), 100, 100), 1, true);
    plain->Minimize();
    EXPECT_EQ(plain->GetSize(), Vector2(20, 0));
}

TEST_F(KIVWindowControlTest, CaptionAndBorderDragsMoveAndResize)
{
    // In frame coordinates this is (30, 10), which lies in the caption, so the drag moves the
    // window by (20, 20) and leaves its size alone.
    Press(Vector2(130, 110));
    Move(Vector2(150, 130));
    Release(Vector2(150, 130));
    EXPECT_EQ(frame->GetPosition(), Vector2(120, 120));
    EXPECT_EQ(frame->GetSize(), Vector2(200, 150));
    // The bottom-right corner.
    Press(Vector2(319, 269));
    // The frame now spans (120, 120) to (320, 270), so (319, 269) is its last pixel and hits the
    // right and bottom borders together. Dragging it by 20 each way gives 220 x 170.
    EXPECT_EQ(frame->GetCursorShape(), 15u);
    Move(Vector2(339, 289));
    Release(Vector2(339, 289));
    EXPECT_EQ(frame->GetSize(), Vector2(220, 170));
    EXPECT_EQ(frame->GetDragCode(), WindowControl::HitNone);
    // The minimum stops a shrink.
    frame->SetSize(Vector2(5, 5));
    EXPECT_EQ(frame->GetSize(), Vector2(30, 28));
}

TEST_F(KIVWindowControlTest, FocusInsideRaisesTheWindowAndLightsTheCaption)
{
    RefPointer<Control> content = MakeContent(100, 100);
    content->SetInteractionFlags(Control::InteractionMouse | Control::InteractionKeyboardFocus);
    frame->SetContent(content.Get());
    RefPointer<Control> elsewhere = MakeContent(10, 10);
    elsewhere->SetInteractionFlags(Control::InteractionMouse | Control::InteractionKeyboardFocus);
    // Made after the frame, this control is the last child. That is the starting point needed to
    // see the frame move to the end when it is raised.
    EXPECT_EQ(Background()->GetLastChild(), elsewhere.Get());
    // Focus goes to the content, not to the frame, so the frame has to react to focus anywhere
    // inside it.
    content->SetFocus(true);
    EXPECT_TRUE(frame->IsWindowActive());
    EXPECT_TRUE(frame->GetCaptionShadow());
    EXPECT_EQ(Background()->GetLastChild(), frame.Get());
    elsewhere->SetFocus(true);
    EXPECT_FALSE(frame->IsWindowActive());
    EXPECT_FALSE(frame->GetCaptionShadow());
}

} // namespace
