/*
 * Tests the small picker attached to a palette item, which opens the panel of colour variants once
 * the pointer has rested on the item long enough. Time stands still unless a test moves the manual
 * clock, and the picker reacts when the manager is updated, so each wait does both. Hovering goes
 * through the simulated window. The tests cover the exact threshold and what restarts, cancels or
 * prevents the wait.
 */
#include "KIVLib/Palettes/MaterialPickerAugmentation.h"

#include "Base/ManualClock.h"
#include "PaletteControlTestSupport.h"
#include "UI/RenderControl.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;
using namespace PaletteTest;

// The palette control folds the three colours of each design into one marked item; the
// first item, at (0, 0), carries the picker.
class MaterialPickerAugmentationTest : public PaletteControlFixture
{
protected:
    // Hiding materials folds the variants together, so it has to happen before the first item is
    // looked up. The picker is then found on that item by its name.
    MaterialPickerAugmentationTest()
    {
        MakeControl(false);
        control->SetBrickPalette(NineBricks().Get());
        control->SetHideMaterials(true);
        RefPointer<ControlAugmentation> augmentation;
        EXPECT_TRUE(Item(0)->GetAugmentation(MaterialPickerAugmentation::Name(), augmentation));
        // If the lookup failed, the cast of a null pointer gives null, which the first test
        // asserts against.
        picker = dynamic_cast<MaterialPickerAugmentation*>(augmentation.Get());
    }

    void Hover(const Vector2& point)
    {
        window->OnMouseMove(point);
        window->PumpMessages();
    }

    // Ticks the manager after moving the clock on.
    void Wait(u64 milliseconds)
    {
        // The clock must move before the update, or the tick would still see the old time.
        clock.AdvanceMilliseconds(milliseconds);
        manager->Update();
    }

    ManualClock clock{1000000};
    // Borrowed from the item: the counted pointer used to find it is gone after the constructor,
    // so this stays valid only while the item keeps its picker.
    MaterialPickerAugmentation* picker = nullptr;
};

TEST_F(MaterialPickerAugmentationTest, RestingLongerThanHalfASecondOpensTheVariants)
{
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->GetMark()->IsVisible());
    EXPECT_EQ(picker->GetMark()->GetRect(), Rect(48, 2, 64, 18));
    Hover(Vector2(30, 30));
    // Exactly 500 milliseconds is not enough; the wait has to be exceeded, which the one further
    // millisecond does.
    Wait(500);
    EXPECT_FALSE(panel->IsVisible());
    Wait(1);
    ASSERT_TRUE(panel->IsVisible());
    EXPECT_EQ(panel->GetMatrix()->GetNumberOfControls(), 3u);
    EXPECT_FALSE(picker->IsTiming());
    // Opened at the item's corner, inside the panel's parent.
    EXPECT_EQ(panel->GetPosition(), Vector2(0, 0));
}

TEST_F(MaterialPickerAugmentationTest, AHeldButtonRestartsTheWait)
{
    Hover(Vector2(30, 30));
    window->OnMouseDown(Vector2(30, 30), 1);
    window->PumpMessages();
    // Two seconds pass with the button held and nothing opens, because a tick with a button down
    // starts the wait afresh. After the release a full wait is needed again: 500 is too short and
    // 501 opens the panel.
    Wait(1000);
    Wait(1000);
    EXPECT_FALSE(panel->IsVisible());
    window->OnMouseUp(Vector2(30, 30), 1);
    window->PumpMessages();
    Wait(500);
    EXPECT_FALSE(panel->IsVisible());
    Wait(1);
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(MaterialPickerAugmentationTest, LeavingAndComingBackStartsANewWait)
{
    Hover(Vector2(30, 30));
    Wait(400);
    Hover(Vector2(300, 300));
    EXPECT_FALSE(picker->IsTiming());
    Hover(Vector2(30, 30));
    // If the first 400 milliseconds still counted, the total of 800 would open the panel here. The
    // new wait ends at 400 + 101 = 501.
    Wait(400);
    EXPECT_FALSE(panel->IsVisible());
    Wait(101);
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(MaterialPickerAugmentationTest, ADisabledPickerShowsNoMarkAndNeverOpens)
{
    Hover(Vector2(30, 30));
    Wait(100);
    // Disabled in the middle of a running wait, which must be dropped and not just paused.
    picker->SetEnabled(false);
    EXPECT_FALSE(picker->GetMark()->IsVisible());
    EXPECT_FALSE(picker->IsTiming());
    Wait(1000);
    EXPECT_FALSE(panel->IsVisible());
    Hover(Vector2(300, 300));
    // Entering the item again would normally start a wait, so this shows that a disabled picker
    // ignores new hovering too.
    Hover(Vector2(30, 30));
    Wait(1000);
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(MaterialPickerAugmentationTest, OnlyPaletteItemsTakeAPicker)
{
    // A plain control is not a palette item, so the picker stays without a control and cannot be
    // found on it by name.
    RefPointer<RenderControl> plain = Make<RenderControl>(manager.Get());
    RefPointer<MaterialPickerAugmentation> stray = Make<MaterialPickerAugmentation>(panel.Get(), plain.Get(), services.skin.Get());
    EXPECT_EQ(stray->GetControl(), nullptr);
    RefPointer<ControlAugmentation> found;
    EXPECT_FALSE(plain->GetAugmentation(MaterialPickerAugmentation::Name(), found));
}

} // namespace
} // namespace VARO
