/*
 * Drives a timed slide of a control and checks position, visibility and events at chosen moments.
 * The first start moves the panel out past its left edge and hides it; the next start shows it and
 * moves it back. Time comes from a manual clock, which Tick moves on before it runs the main
 * updater, so an expected position is the elapsed share of the 300 pixel width. The last test
 * starts the same slide through a command.
 */
#include "UI/SlidingHideAugmentation.h"

#include "Base/MainUpdater.h"
#include "Base/ManualClock.h"
#include "ControlKitTestSupport.h"
#include "UI/AnimateShowHideControlCommand.h"

#include <string>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

class SlideLog : public SlidingHideAugmentationObserver
{
public:
    void OnSlideStarted(Control*) override { events.push_back("started"); }
    void OnSlideFinished(Control*) override { events.push_back("finished"); }
    std::vector<std::string> events;
};

// A visible panel 300 wide at the left of the background; anchored by its
// left edge, it slides out to the left.
class SlidingHideAugmentationTest : public ControlKitFixture
{
protected:
    SlidingHideAugmentationTest()
    {
        panel->Create(Background(), nullptr, 7, Rect(Vector2(0, 0), 300, 200), 0, true);
        EXPECT_TRUE(slide->Attach(panel.Get(), String(SlidingHideAugmentation::DefaultName)));
        log->Connect(slide.Get());
    }

    void Tick(u64 milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        MainUpdater::Get()->Update();
    }

    // Declared first, so it is constructed before the slide and destroyed after it; the slide
    // lives wholly on manual time.
    ManualClock clock{1000000000};
    RefPointer<Control> panel = Make<Control>(manager.Get());
    RefPointer<SlidingHideAugmentation> slide = Make<SlidingHideAugmentation>();
    RefPointer<SlideLog> log = Make<SlideLog>();
};

TEST_F(SlidingHideAugmentationTest, AHideSlidesOutLinearlyAndHidesAtTheEnd)
{
    slide->Start(500);
    EXPECT_TRUE(slide->IsAnimating());
    Tick(250);
    // 250 of 500 ms is half the way: 300 / 2 = 150 to the left.
    EXPECT_EQ(panel->GetPosition().x, -150.0f);
    EXPECT_TRUE(panel->IsVisible());
    // A second start during the slide is ignored.
    slide->Start(5000);
    Tick(250);
    EXPECT_EQ(panel->GetPosition().x, -300.0f);
    // At exactly 500 ms the panel has arrived but the slide still runs; it ends once the elapsed
    // time exceeds the duration, here at 501 ms.
    EXPECT_TRUE(slide->IsAnimating());
    Tick(1);
    EXPECT_FALSE(slide->IsAnimating());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(log->events, (std::vector<std::string>{"started", "finished"}));
    // Started again, the hidden panel shows at once and slides back.
    slide->Start(500);
    EXPECT_TRUE(panel->IsVisible());
    Tick(100);
    // A fifth of the way back: -300 + 300 * 100 / 500 = -240.
    EXPECT_EQ(panel->GetPosition().x, -240.0f);
    Tick(401);
    EXPECT_EQ(panel->GetPosition().x, 0.0f);
    EXPECT_TRUE(panel->IsVisible());
}

TEST_F(SlidingHideAugmentationTest, ZeroDurationEndsOnTheFirstTickAndDetachJumpsToTheEnd)
{
    slide->Start(0);
    Tick(0);
    // With no time elapsed a zero duration already gives the end position, but hiding waits for
    // the next millisecond.
    EXPECT_EQ(panel->GetPosition().x, -300.0f);
    Tick(1);
    EXPECT_FALSE(slide->IsAnimating());
    EXPECT_FALSE(panel->IsVisible());
    slide->Start(500);
    Tick(100);
    // Drops the events so far, so that the one left below comes from Detach.
    log->events.clear();
    slide->Detach();
    EXPECT_FALSE(slide->IsAnimating());
    // The second start slides back in, so its end is 0 and not -300.
    EXPECT_EQ(panel->GetPosition().x, 0.0f);
    EXPECT_EQ(log->events, std::vector<std::string>{"finished"});
    RefPointer<ControlAugmentation> found;
    EXPECT_FALSE(panel->GetAugmentation(String(SlidingHideAugmentation::DefaultName), found));
}

TEST_F(SlidingHideAugmentationTest, ASlideAcrossTheThirtyTwoBitWrapEnds)
{
    // Starts 200 ms before the millisecond count passes 2^32. The 300 ms tick crosses that point,
    // and 300 of 500 ms must still give 300 * 0.6 = 180.
    clock.SetMicroseconds((u64(1) << 32) * 1000 - 200000);
    slide->Start(500);
    Tick(300);
    EXPECT_EQ(panel->GetPosition().x, -180.0f);
    Tick(201);
    EXPECT_FALSE(slide->IsAnimating());
}

TEST_F(SlidingHideAugmentationTest, TheCommandStartsTheSlideAndIsDisabledWhileItRuns)
{
    (*preferences).values["ShowHideSlideDuration"] = String("1000");
    RefPointer<AnimateShowHideControlCommand> command = Make<AnimateShowHideControlCommand>();
    EXPECT_EQ(command->GetDuration(), 1000);
    // Without a control the command stays disabled, whatever is asked of it.
    command->SetEnable(true);
    EXPECT_FALSE(command->GetEnable());
    RefPointer<Control> plain = Make<Control>(manager.Get());
    // Refused, because this control has no slide attached.
    EXPECT_FALSE(command->SetControl(plain.Get()));
    command->Do();
    ASSERT_TRUE(command->SetControl(panel.Get()));
    // The argument does not decide: the command is enabled because the slide is at rest.
    command->SetEnable(false);
    EXPECT_TRUE(command->GetEnable());
    command->Do();
    command->SetEnable(true);
    EXPECT_FALSE(command->GetEnable());
    Tick(500);
    EXPECT_EQ(panel->GetPosition().x, -150.0f);
    Tick(501);
    command->UpdateCommandEnable();
    EXPECT_TRUE(command->GetEnable());
}

} // namespace
