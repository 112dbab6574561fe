/*
 * Checks the scrolling container: how the content size sets the slider range and tab length, and
 * how slider, wheel and step buttons move the content. The slider value is the link between them:
 * the content lies at minus the value, and a new size or new content adjusts the range and the
 * value first. The fixture supplies one vertical bar, and a test adds the horizontal one where it
 * needs it.
 */
#include "UI/ContainerControl.h"

#include "ControlKitTestSupport.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A 316 x 400 container at (100, 50) with a vertical bar 16 wide and step
// buttons 14 high: the view area is 300 x 400.
class ContainerControlTest : public ControlKitFixture
{
protected:
    ContainerControlTest()
    {
        window->OnMouseMove(Vector2(5.0f, 5.0f));
        window->PumpMessages();
        container->Create(Background(), nullptr, 7, Rect(Vector2(100, 50), 316, 400), 1, true);
        EXPECT_TRUE(container->Initialize());
        // The parts are temporaries whose pointers end with the statement, so the container has to
        // hold its own references to them.
        container->SetScrollBarTab(MakePart(12, 8).Get(), 16, true);
        container->SetScrollButtons(MakePart(16, 14).Get(), MakePart(16, 14).Get(), true);
    }

    RefPointer<Control> MakePart(float width, float height)
    {
        RefPointer<Control> part = Make<Control>(manager.Get());
        part->Create(Background(), nullptr, 7, Rect(Vector2(0, 0), width, height), 1, true);
        return part;
    }
    // Takes root coordinates, not container ones, as does Wheel.
    void Click(const Vector2& root)
    {
        window->OnMouseMove(root);
        window->OnMouseDown(root, 0);
        window->OnMouseUp(root, 0);
        window->PumpMessages();
    }
    void Wheel(const Vector2& root, u32 axis, float delta)
    {
        // The move is pumped first so that the container is under the mouse when the wheel event
        // arrives.
        window->OnMouseMove(root);
        window->PumpMessages();
        window->OnMouseWheel(axis, delta);
        window->PumpMessages();
    }
    double Value(bool isVertical) const { return container->GetSlider(isVertical)->GetValue(isVertical); }

    RefPointer<ContainerControl> container = Make<ContainerControl>(manager.Get());
    RefPointer<Control> content{MakePart(200, 1000)};
};

TEST_F(ContainerControlTest, RangesAndTabFollowTheContentSize)
{
    container->SetContent(content.Get());
    EXPECT_EQ(container->GetView()->GetRect(), Rect(Vector2(0, 0), 300, 400));
    // The bar lies between the two buttons: 400 - 2 * 14 = 372 high, and the end button starts at
    // 400 - 14 = 386.
    EXPECT_EQ(container->GetBar(true)->GetRect(), Rect(Vector2(300, 14), 16, 372));
    EXPECT_EQ(container->GetEndButton(true)->GetPosition(), Vector2(300, 386));
    EXPECT_EQ(container->GetSlider(true)->GetMaximum(true), 600.0);
    EXPECT_TRUE(container->GetTab(true)->IsVisible());
    // The tab takes the visible share of the bar, 372 * 400 / 1000 = 148.8, cut to 148. With a
    // content of 100000 the share would be 1.488, so the minimum of 15 applies.
    EXPECT_EQ(container->GetTab(true)->GetSize(), Vector2(12, 148));
    // A very long content still gets a tab of 15.
    content->SetSize(Vector2(200, 100000));
    EXPECT_EQ(container->GetTab(true)->GetSize().y, 15.0f);
    // Content that fits keeps a small usable range and hides the tab.
    content->SetSize(Vector2(200, 300));
    EXPECT_EQ(container->GetSlider(true)->GetMaximum(true), 10.0);
    EXPECT_EQ(Value(true), 0.0);
    EXPECT_FALSE(container->GetTab(true)->IsVisible());
    EXPECT_EQ(content->GetPosition(), Vector2(0, 0));
    // Unless the axis' bar is off, when it sits at the bottom.
    container->SetScrollBarEnabled(1, false);
    container->SetSize(Vector2(316, 410));
    EXPECT_EQ(content->GetPosition(), Vector2(0, 110));
}

TEST_F(ContainerControlTest, ResizingTheContentKeepsOrClampsTheScrollPosition)
{
    container->SetContent(content.Get());
    container->GetSlider(true)->SetValue(600, true);
    EXPECT_EQ(content->GetPosition(), Vector2(0, -600));
    // The range becomes 1200 - 400 = 800, which still holds 600; with a height of 700 it shrinks
    // to 300 and pulls the value along.
    content->SetSize(Vector2(200, 1200));
    EXPECT_EQ(Value(true), 600.0);
    content->SetSize(Vector2(200, 700));
    EXPECT_EQ(Value(true), 300.0);
    EXPECT_EQ(content->GetPosition(), Vector2(0, -300));
    // New content starts at the top.
    RefPointer<Control> other(MakePart(200, 900));
    container->SetContent(other.Get());
    EXPECT_EQ(Value(true), 0.0);
    EXPECT_EQ(other->GetPosition(), Vector2(0, 0));
    EXPECT_FALSE(content->IsVisible());
}

TEST_F(ContainerControlTest, WheelAndStepButtonsScroll)
{
    // The horizontal bar takes 16 pixels of height, which changes the vertical overflow too, so it
    // is added before the content.
    container->SetScrollBarTab(MakePart(8, 12).Get(), 16, false);
    content->SetSize(Vector2(400, 1000));
    container->SetContent(content.Get());
    // The view is now 300 x 384: 616 pixels of vertical overflow, 100 horizontal.
    Wheel(Vector2(200, 200), 0, -2.0f);
    // A negative delta scrolls forward, here by 40 per wheel unit vertically and by 10
    // horizontally.
    EXPECT_EQ(Value(true), 80.0);
    Wheel(Vector2(200, 200), 0, 1.0f);
    EXPECT_EQ(Value(true), 40.0);
    EXPECT_EQ(content->GetPosition().y, -40.0f);
    Wheel(Vector2(200, 200), 1, -3.0f);
    EXPECT_EQ(Value(false), 30.0);
    EXPECT_EQ(content->GetPosition().x, -30.0f);
    // The down button steps by 32, never past the overflow.
    const Vector2 downButton = container->GetEndButton(true)->GetAbsolutePosition() + Vector2(3, 3);
    Click(downButton);
    EXPECT_EQ(Value(true), 72.0);
    // Unclamped, 30 steps from 72 would reach 72 + 30 * 32 = 1032.
    for (int i = 0; i < 30; ++i)
        Click(downButton);
    EXPECT_EQ(Value(true), 616.0);
    Click(container->GetStartButton(true)->GetAbsolutePosition() + Vector2(3, 3));
    EXPECT_EQ(Value(true), 584.0);
}

} // namespace
