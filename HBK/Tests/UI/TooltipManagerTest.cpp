/*
 * Checks the manager that picks, places and removes tooltips as the mouse moves over controls.
 * Mouse moves go into the control manager, and the tooltip manager, attached there by name, asks
 * the tooltip of the control under the mouse for something to show. BoxTooltip supplies plain
 * boxes and counts the requests, so the tests can match creations with releases. A shown tooltip
 * sits on the cursor layer and has the manager as its presenter; both ties must be gone once it is
 * taken down. Delayed tooltips also need the clock and the main updater.
 */
#include "UI/TooltipManager.h"

#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace VARO::Testing {
namespace {

// Hands out a plain control of a chosen size; counts what the manager asks of it.
class BoxTooltip : public TooltipAugmentation
{
public:
    BoxTooltip(ControlManager* owner, const Vector2& boxSize, u32 delayMilliseconds = 0)
        : manager(owner), size(boxSize), delay(delayMilliseconds)
    {
    }

    u32 GetDelay() const override { return delay; }
    bool CreateTooltipControl(RefPointer<Control>& tooltip, Parts&) override
    {
        ++creations;
        tooltip = Make<Control>(manager);
        // Has no parent and just the enabled and active styles, so putting it on a layer and
        // showing it are the manager's work.
        tooltip->Create(nullptr, nullptr, Control::StyleEnabled | Control::StyleActive, Rect(Vector2(), size),
                        0, false);
        return true;
    }
    // Counts and does nothing else; taking the control off the cursor layer has to happen without
    // its help.
    void ReleaseTooltipControl(Control*, Parts&) override { ++releases; }
    bool UpdateTooltipControl(Control*, Parts&) override { return updateSucceeds; }

    ControlManager* manager;
    Vector2 size;
    u32 delay;
    // Set to false, it makes the next refresh fail.
    bool updateSucceeds = true;
    int creations = 0;
    int releases = 0;
};

class TooltipManagerTest : public ControlFixture
{
protected:
    TooltipManagerTest()
    {
        // The constructor attaches the new object to the control manager, so the pointer is not
        // kept here and the next line looks it up by name.
        new TooltipManager(manager.Get());
        tips = dynamic_cast<TooltipManager*>(manager->GetAugmentation(String("TooltipManager")));
    }
    // The body runs before the members are destroyed, so the preferences still exist while the
    // manager shuts down.
    ~TooltipManagerTest() override { manager->Shutdown(); }

    RefPointer<BoxTooltip> AttachTooltip(Control* control, const Vector2& size, u32 delay = 0)
    {
        // Needs the qualifier: inside this class the member Make hides the function of the same
        // name.
        RefPointer<BoxTooltip> tooltip = VARO::Make<BoxTooltip>(manager.Get(), size, delay);
        EXPECT_TRUE(tooltip->Attach(control));
        return tooltip;
    }
    Control* Shown() const { return tips->GetTooltipControl(); }
    // A control that takes the mouse.
    RefPointer<Control> Make(Control* parent, const Rect& rectangle)
    {
        RefPointer<Control> control = VARO::Make<Control>(manager.Get());
        EXPECT_TRUE(control->Create(parent, nullptr, 7, rectangle, Control::InteractionMouse, true));
        return control;
    }

    PreferencesScope preferences;
    TooltipManager* tips = nullptr;
};

TEST_F(TooltipManagerTest, AttachesItselfUnderItsNameAndShowsOnTheCursorLayer)
{
    ASSERT_NE(tips, nullptr);
    RefPointer<Control> button = Make(Background(), Rect(10, 10, 50, 50));
    RefPointer<BoxTooltip> tooltip = AttachTooltip(button.Get(), Vector2(100, 20));

    manager->OnMouseMove(Vector2(20, 20));
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->GetParent(), manager->GetCursorLayer());
    EXPECT_TRUE(Shown()->IsVisible());
    EXPECT_EQ(tooltip->GetPresenter(), tips);

    // No control with a tooltip lies here, so this counts as leaving the button.
    manager->OnMouseMove(Vector2(300, 300));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(tips->GetCurrent(), nullptr);
    EXPECT_EQ(tooltip->GetPresenter(), nullptr);
    EXPECT_EQ(tooltip->releases, 1);
    // Nothing of the tooltip is left behind on the layer.
    EXPECT_EQ(manager->GetCursorLayer()->GetFirstChild(), nullptr);
}

TEST_F(TooltipManagerTest, PlacesTheTooltipBesideTheMouseInsideItsBounds)
{
    struct Case
    {
        const char* name;
        Rect bounds;
        Vector2 size;
        Vector2 mouse;
        Vector2 expected;
    };
    // A tooltip starts at the mouse's x and 20 below it. In the first case y is 300 + 20 = 320,
    // and the right end at 590 + 100 = 690 passes 640, so x becomes 640 - 100 = 540. In the last
    // case the lower place ends at 60 + 20 + 30 = 110, beyond 90; above would be 60 - 30 - 6 = 24,
    // which is raised to the bounds' top at 50.
    const Case cases[] = {
        {"below and pulled left", Rect(0, 0, 640, 480), Vector2(100, 20), Vector2(590, 300),
         Vector2(540, 320)},
        // Below would end at 510, beyond the bottom: above the mouse, 6 clear of it.
        {"flipped above", Rect(0, 0, 640, 480), Vector2(100, 20), Vector2(590, 470), Vector2(540, 444)},
        {"fits as it is", Rect(0, 0, 640, 480), Vector2(100, 20), Vector2(30, 40), Vector2(30, 60)},
        {"taller than the bounds", Rect(0, 0, 640, 480), Vector2(100, 500), Vector2(30, 40), Vector2(30, 0)},
        // Clamped to the bounds' own origin, not to the window's.
        {"wider than offset bounds", Rect(100, 50, 740, 530), Vector2(700, 20), Vector2(300, 200),
         Vector2(100, 220)},
        {"flipped above offset bounds", Rect(100, 50, 740, 90), Vector2(100, 30), Vector2(300, 60),
         Vector2(300, 50)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RefPointer<Control> area = Make(Background(), c.bounds);
        RefPointer<BoxTooltip> tooltip = AttachTooltip(area.Get(), c.size);
        // The area is both the control under the mouse and the limit for the tooltip.
        tooltip->SetBoundsControl(area.Get());
        manager->OnMouseMove(c.mouse);
        ASSERT_NE(Shown(), nullptr);
        EXPECT_EQ(Shown()->GetPosition(), c.expected);
        // Removes the area so that it cannot cover the one of the next case.
        area->SetParent(nullptr, nullptr);
        // A point outside all the bounds in the table; the tooltip has to be gone before the next
        // case starts.
        manager->OnMouseMove(Vector2(790, 590));
        EXPECT_EQ(Shown(), nullptr);
    }
}

TEST_F(TooltipManagerTest, FollowsTheMouseWhileShown)
{
    RefPointer<Control> area = Make(Background(), Rect(0, 0, 400, 300));
    RefPointer<BoxTooltip> tooltip = AttachTooltip(area.Get(), Vector2(50, 10));
    manager->OnMouseMove(Vector2(10, 10));
    // Moves within the same control, so the tooltip is shifted to x 60 and y 70 + 20.
    manager->OnMouseMove(Vector2(60, 70));
    ASSERT_NE(Shown(), nullptr);
    // Without a bounds control the main layer (800 x 600) bounds it.
    EXPECT_EQ(Shown()->GetPosition(), Vector2(60, 90));
}

TEST_F(TooltipManagerTest, ThePreferenceSwitchesTooltipsAtRunTime)
{
    // Changed after the manager was created, so the manager has to notice the change by itself.
    preferences->SetPreference(String("SHOWTOOLTIPS"), String("0"));
    EXPECT_FALSE(tips->IsEnabled());
    RefPointer<Control> button = Make(Background(), Rect(10, 10, 50, 50));
    RefPointer<BoxTooltip> tooltip = AttachTooltip(button.Get(), Vector2(100, 20));
    manager->OnMouseMove(Vector2(20, 20));
    EXPECT_EQ(Shown(), nullptr);

    preferences->SetPreference(String("SHOWTOOLTIPS"), String("Yes"));
    EXPECT_TRUE(tips->IsEnabled());
    // The mouse already rests on the button, so it leaves first and the following move is a fresh
    // entry.
    manager->OnMouseMove(Vector2(300, 300));
    manager->OnMouseMove(Vector2(20, 20));
    ASSERT_NE(Shown(), nullptr);

    // Off while one shows: it goes at once.
    preferences->SetPreference(String("SHOWTOOLTIPS"), String("false"));
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(tips->GetCurrent(), nullptr);

    // A value that is no boolean leaves the switch alone; an empty one is off.
    preferences->SetPreference(String("SHOWTOOLTIPS"), String("1"));
    // The switch was turned on just before; had it been off, leaving it alone would look the same
    // as turning it off.
    preferences->SetPreference(String("SHOWTOOLTIPS"), String("maybe"));
    EXPECT_TRUE(tips->IsEnabled());
    preferences->SetPreference(String("SHOWTOOLTIPS"), String(""));
    EXPECT_FALSE(tips->IsEnabled());
}

TEST_F(TooltipManagerTest, MovingStraightToAnotherControlShowsItsTooltipInstead)
{
    RefPointer<Control> left = Make(Background(), Rect(10, 10, 50, 50));
    // Begins at x 50, where the left control ends, so the mouse crosses without a gap between
    // them.
    RefPointer<Control> right = Make(Background(), Rect(50, 10, 90, 50));
    RefPointer<BoxTooltip> leftTip = AttachTooltip(left.Get(), Vector2(100, 20));
    RefPointer<BoxTooltip> rightTip = AttachTooltip(right.Get(), Vector2(30, 20));
    manager->OnMouseMove(Vector2(20, 20));
    ASSERT_EQ(tips->GetCurrent(), leftTip.Get());

    // One move has to do both: release the left tooltip and show the right one.
    manager->OnMouseMove(Vector2(60, 20));
    EXPECT_EQ(leftTip->releases, 1);
    EXPECT_EQ(leftTip->GetPresenter(), nullptr);
    EXPECT_EQ(tips->GetCurrent(), rightTip.Get());
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->GetSize(), Vector2(30, 20));
    // First and last child are the same, so just one tooltip is on the layer.
    EXPECT_EQ(manager->GetCursorLayer()->GetFirstChild(), manager->GetCursorLayer()->GetLastChild());
}

TEST_F(TooltipManagerTest, ATooltipAttachedUnderTheMouseShowsAtOnceAndRemovingItHidesIt)
{
    RefPointer<Control> button = Make(Background(), Rect(10, 10, 50, 50));
    // The mouse arrives before there is a tooltip, so attaching has to trigger the display without
    // another move.
    manager->OnMouseMove(Vector2(20, 20));
    RefPointer<BoxTooltip> first = AttachTooltip(button.Get(), Vector2(100, 20));
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(tips->GetCurrent(), first.Get());

    // A second tooltip replaces the first, which leaves the control.
    RefPointer<BoxTooltip> second = AttachTooltip(button.Get(), Vector2(40, 20));
    EXPECT_EQ(first->GetControl(), nullptr);
    // The second takes over while the mouse stands still.
    EXPECT_EQ(tips->GetCurrent(), second.Get());

    // Remove takes the tooltip off its control, and the manager has to drop what it shows along
    // with it.
    second->Remove();
    EXPECT_EQ(second->GetControl(), nullptr);
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(tips->GetCurrent(), nullptr);
}

TEST_F(TooltipManagerTest, AFailedRefreshTakesTheTooltipDown)
{
    RefPointer<Control> button = Make(Background(), Rect(10, 10, 50, 50));
    RefPointer<BoxTooltip> tooltip = AttachTooltip(button.Get(), Vector2(100, 20));
    manager->OnMouseMove(Vector2(20, 20));
    ASSERT_NE(Shown(), nullptr);
    // A refresh that succeeds keeps the tooltip up and releases nothing.
    tooltip->OnTooltipChanged();
    EXPECT_NE(Shown(), nullptr);
    EXPECT_EQ(tooltip->releases, 0);

    // From here UpdateTooltipControl reports failure, which the manager must answer by releasing
    // the control and clearing the layer.
    tooltip->updateSucceeds = false;
    tooltip->OnTooltipChanged();
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(tooltip->releases, 1);
    EXPECT_EQ(manager->GetCursorLayer()->GetFirstChild(), nullptr);
}

TEST_F(TooltipManagerTest, WithoutAManagerAttachingUnderTheMouseShowsNothing)
{
    // The fixture holds a plain pointer and no reference, so tips is not used again after this.
    tips->ControlManagerAugmentation::Detach();
    RefPointer<Control> button = Make(Background(), Rect(10, 10, 50, 50));
    manager->OnMouseMove(Vector2(20, 20));
    RefPointer<BoxTooltip> tooltip = AttachTooltip(button.Get(), Vector2(100, 20));
    // Attaching works without a manager; there is merely nobody to ask the tooltip for its
    // control.
    EXPECT_EQ(tooltip->GetControl(), button.Get());
    EXPECT_EQ(tooltip->creations, 0);
}

TEST_F(TooltipManagerTest, ADelayedTooltipWaitsForItsTrigger)
{
    // In place before the mouse enters the button, so the whole delay is measured in manual time.
    ManualClock clock(1000 * 1000);
    RefPointer<Control> button = Make(Background(), Rect(10, 10, 50, 50));
    RefPointer<BoxTooltip> tooltip = AttachTooltip(button.Get(), Vector2(100, 20), 500);
    manager->OnMouseMove(Vector2(20, 20));
    EXPECT_EQ(Shown(), nullptr);
    // The trigger is waiting, although nothing is shown yet.
    EXPECT_TRUE(tips->IsRunning());

    // Exactly 500 ms is not enough: the delay has to be exceeded, so the tooltip appears at 501.
    clock.AdvanceMilliseconds(500);
    MainUpdater::Get()->Update();
    EXPECT_EQ(Shown(), nullptr);
    clock.AdvanceMilliseconds(1);
    MainUpdater::Get()->Update();
    ASSERT_NE(Shown(), nullptr);
    // The trigger fires once and stops when the tooltip is up.
    EXPECT_FALSE(tips->IsRunning());

    // Leaving before the delay ends stops the trigger.
    manager->OnMouseMove(Vector2(300, 300));
    // Starts a new wait of 500 ms; the clock does not move before the mouse leaves again.
    manager->OnMouseMove(Vector2(20, 20));
    manager->OnMouseMove(Vector2(300, 300));
    EXPECT_FALSE(tips->IsRunning());
}

} // namespace
} // namespace VARO::Testing
