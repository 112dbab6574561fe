/*
 * Exercises the strip beside a sliding pane, which carries a tab that hides the pane and a grip
 * that resizes it. Mouse input enters through the window and is pumped to the controls, so the
 * tests cover hit testing as well as the handlers. A tab click runs the bound command, which
 * starts the pane's slide, and the tab's toggled state follows when the slide ends. Time moves
 * only through Tick, which makes the slide's progress repeatable.
 */
#include "UI/KIVPaneContainerControl.h"

#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "ControlKitTestSupport.h"
#include "UI/AnimateShowHideControlCommand.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

// A pane 200 x 400 at the left edge with its slide, and a command bound to it.
class KIVPaneContainerControlTest : public ControlKitFixture
{
protected:
    // The pointer is first parked at (700, 500), away from the pane and the container, so that no
    // control starts out hovered. Equal minimum and maximum heights pin the pane at 400, leaving
    // only its width to change, between 0 and 1000. The slide is attached under its default name
    // before any container is made, because a container's Create fails for a pane without one.
    KIVPaneContainerControlTest()
    {
        window->OnMouseMove(Vector2(700, 500));
        window->PumpMessages();
        pane->Create(Background(), nullptr, 7, Rect(Vector2(0, 0), 200, 400), 0, true);
        pane->SetMinSize(Vector2(0, 400));
        pane->SetMaxSize(Vector2(1000, 400));
        EXPECT_TRUE(slide->Attach(pane.Get(), String(SlidingHideAugmentation::DefaultName)));
        EXPECT_TRUE(command->SetControl(pane.Get()));
    }

    // The container is placed at x 300 although the pane ends at x 200. The gap lets the drag
    // tests tell whether a new width follows the grip's place or the pane's old width.
    RefPointer<KIVPaneContainerControl> MakeContainer(bool rightSide, bool trackPane = true)
    {
        RefPointer<KIVPaneContainerControl> made = Make<KIVPaneContainerControl>(manager.Get(), pane.Get(), trackPane);
        EXPECT_TRUE(made->Create(Background(), rightSide, command.Get()));
        made->SetPosition(Vector2(300, 50));
        return made;
    }
    // Moves the pointer to the spot before pressing, so the press lands on the control under it.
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
    void Click(const Vector2& root)
    {
        Press(root);
        Release(root);
    }
    // Advancing the clock is not enough by itself; the updater must run for the slide to notice
    // the elapsed time.
    void Tick(u64 milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        MainUpdater::Get()->Update();
    }

    // Declared before the pane, the slide and the command, so it is constructed before them and
    // destroyed after them.
    ManualClock clock{5000000};
    RefPointer<Control> pane = Make<Control>(manager.Get());
    RefPointer<SlidingHideAugmentation> slide = Make<SlidingHideAugmentation>();
    RefPointer<AnimateShowHideControlCommand> command = Make<AnimateShowHideControlCommand>();
};

TEST_F(KIVPaneContainerControlTest, TheTabFlipsOnlyWhenTheSlideEnds)
{
    RefPointer<KIVPaneContainerControl> container = MakeContainer(false);
    KIVPaneToggleControl* tab = container->GetTab();
    const Vector2 onTab = tab->GetAbsolutePosition() + Vector2(5, 20);
    Click(onTab);
    EXPECT_TRUE(slide->IsAnimating());
    EXPECT_FALSE(tab->GetToggled());
    // The second click of a double click arrives during the slide.
    window->OnMouseDown(onTab, 0);
    window->OnMouseDoubleClick(onTab, 0);
    Release(onTab);
    // This takes the clock past the end of the slide in a single step. Both results, the flipped
    // tab and the hidden pane, are due in that same update.
    Tick(501);
    EXPECT_FALSE(slide->IsAnimating());
    EXPECT_TRUE(tab->GetToggled());
    EXPECT_FALSE(pane->IsVisible());
    // A further second would be enough for a reverse slide to finish, so an unchanged tab shows
    // that the second click was dropped and not stored for later.
    Tick(1000);
    EXPECT_TRUE(tab->GetToggled());
}

TEST_F(KIVPaneContainerControlTest, TheRightSideUsesTheSheetTwentyPixelsFurtherRight)
{
    RefPointer<KIVPaneContainerControl> left = MakeContainer(false);
    RefPointer<KIVPaneContainerControl> right = MakeContainer(true);
    // State 3 is left out because it has no texture, as checked below. For state 4 the left tab's
    // region starts at x 419, so the right one must start at 439 with the same 13 x 28 size.
    for (int state : {0, 1, 2, 4, 5, 6})
    {
        const Rect leftRect = left->GetTab()->GetStateDescription(state)->imageRect;
        EXPECT_EQ(right->GetTab()->GetStateDescription(state)->imageRect,
                  Rect(leftRect.min + Vector2(20, 0), leftRect.GetSize()))
            << state;
        EXPECT_EQ(leftRect.GetSize(), Vector2(13, 28));
    }
    EXPECT_EQ(left->GetTab()->GetStateDescription(4)->imageRect, Rect(419, 165, 432, 193));
    EXPECT_EQ(left->GetTab()->GetStateDescription(3)->texture, nullptr);
    EXPECT_EQ(right->GetGrip()->GetImageRect(), Rect(319, 190, 332, 192));
    EXPECT_EQ(left->GetGrip()->GetImageRect(), Rect(299, 190, 312, 192));
    // Without the pane's slide the container has a grip but no tab.
    RefPointer<Control> plain = Make<Control>(manager.Get());
    RefPointer<KIVPaneContainerControl> failed = Make<KIVPaneContainerControl>(manager.Get(), plain.Get(), true);
    EXPECT_FALSE(failed->Create(Background(), false, command.Get()));
    // The failure comes after the grip is made, so a caller that ignores the result is left with a
    // half-built container.
    EXPECT_NE(failed->GetGrip(), nullptr);
    EXPECT_EQ(failed->GetTab(), nullptr);
}

TEST_F(KIVPaneContainerControlTest, AGripDragResizesThePaneOnEveryMoveWhileItIsShown)
{
    RefPointer<KIVPaneContainerControl> container = MakeContainer(false);
    // Above the tab, which covers the grip from y 8 down.
    const Vector2 grip = container->GetGrip()->GetAbsolutePosition();
    EXPECT_EQ(container->GetGrip()->GetCursorShape(), KIVPaneContainerControl::ResizeCursor);
    // A move without a press does nothing.
    Move(grip + Vector2(2, 3));
    EXPECT_EQ(pane->GetSize().x, 200.0f);
    Press(grip + Vector2(2, 3));
    Move(grip + Vector2(12, 3));
    // The width follows the container's x of 300 plus the 10 pixels dragged, not the pane's old
    // 200 plus 10. The next move is 30 pixels from the press, which gives 330, so movement is
    // measured from where the drag began.
    EXPECT_EQ(pane->GetSize().x, 310.0f);
    Move(grip + Vector2(32, 3));
    EXPECT_EQ(pane->GetSize().x, 330.0f);
    Release(grip + Vector2(32, 3));
    EXPECT_FALSE(container->IsDragging());
    // Slid out, the pane no longer follows the grip.
    slide->Start(0);
    // Started with 0, the slide is over after a single update.
    Tick(1);
    EXPECT_FALSE(pane->IsVisible());
    EXPECT_EQ(container->GetGrip()->GetCursorShape(), KIVPaneContainerControl::PointerCursor);
    Press(grip + Vector2(2, 3));
    Move(grip + Vector2(40, 3));
    // Had the grip still been active, this drag of 38 pixels would have changed the width left by
    // the earlier one.
    EXPECT_EQ(pane->GetSize().x, 330.0f);
}

TEST_F(KIVPaneContainerControlTest, AHiddenPaneLeavesTheGripUnobservedUntilItShows)
{
    // The pane must be hidden before the container is made, since the case under test is a
    // container that starts out beside a hidden pane.
    pane->SetVisible(false);
    RefPointer<KIVPaneContainerControl> container = MakeContainer(false);
    const Vector2 grip = container->GetGrip()->GetAbsolutePosition();
    Press(grip + Vector2(2, 3));
    Move(grip + Vector2(12, 3));
    Release(grip + Vector2(12, 3));
    EXPECT_EQ(pane->GetSize().x, 200.0f);
    pane->SetVisible(true);
    // The same drag that did nothing before now gives 310, so showing the pane is enough to bring
    // the grip to life.
    Press(grip + Vector2(2, 3));
    Move(grip + Vector2(12, 3));
    EXPECT_EQ(pane->GetSize().x, 310.0f);
}

} // namespace
