#include "UI/SliderAugmentation.h"

#include "ControlKitTestSupport.h"

#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

class SliderLog : public SliderAugmentationObserver
{
public:
    void OnSliderValueChanged(SliderAugmentation*, double value, bool axis) override
    {
        changes.push_back({value, axis});
    }
    std::vector<std::pair<double, bool>> changes;
};

// A vertical track 20 x 200 at (100, 100) with a 20 x 40 tab: 160 pixels of travel
// for the range 0 to 320, half a pixel per value.
class SliderAugmentationTest : public ControlKitFixture
{
protected:
    SliderAugmentationTest()
    {
        track->Create(Background(), nullptr, 7, Rect(Vector2(100, 100), 20, 200), 1, true);
        tab->Create(track.Get(), nullptr, 7, Rect(Vector2(0, 0), 20, 40), 0, true);
        EXPECT_TRUE(slider->Attach(tab.Get(), String("tab")));
        slider->SetMaximum(320, true);
        log->Connect(slider.Get());
    }

    void MouseMove(float x, float y)
    {
        window->OnMouseMove(Vector2(x, y));
        window->PumpMessages();
    }
    void MouseDown(float x, float y, u32 button = 0)
    {
        window->OnMouseDown(Vector2(x, y), button);
        window->PumpMessages();
    }
    void MouseUp(float x, float y, u32 button = 0)
    {
        window->OnMouseUp(Vector2(x, y), button);
        window->PumpMessages();
    }

    RefPointer<Control> track = Make<Control>(manager.Get());
    RefPointer<Control> tab = Make<Control>(manager.Get());
    RefPointer<SliderAugmentation> slider = Make<SliderAugmentation>();
    RefPointer<SliderLog> log = Make<SliderLog>();
};

TEST_F(SliderAugmentationTest, ValuePlacesTheTabAndIsClampedToTheRange)
{
    EXPECT_EQ(tab->GetInteractionFlags() & 1, 1u);
    slider->SetValue(160, true);
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 80));
    slider->SetValue(500, true);
    EXPECT_EQ(slider->GetValue(true), 320.0);
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 160));
    // The same value again tells nobody.
    slider->SetValue(320, true);
    ASSERT_EQ(log->changes.size(), 2u);
    EXPECT_EQ(log->changes[1], std::make_pair(320.0, true));
    // The position drops its fraction: 159.8 values are 79.9 pixels.
    slider->SetValue(159.8, true);
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 79));
    // The inactive axis neither clamps nor moves the tab.
    slider->SetValue(-50, false);
    EXPECT_EQ(slider->GetValue(false), -50.0);
    EXPECT_EQ(tab->GetPosition().x, 0.0f);
}

TEST_F(SliderAugmentationTest, ShrinkingTheMaximumClampsAndNotifies)
{
    slider->SetValue(300, true);
    log->changes.clear();
    slider->SetMaximum(100, true);
    EXPECT_EQ(slider->GetValue(true), 100.0);
    ASSERT_EQ(log->changes.size(), 1u);
    // A maximum at the minimum makes the axis inactive.
    slider->SetMaximum(-5, true);
    EXPECT_FALSE(slider->IsActive(true));
    EXPECT_EQ(slider->GetMaximum(true), 0.0);
    EXPECT_EQ(slider->GetValue(true), 0.0);
}

TEST_F(SliderAugmentationTest, PressingTheTrackJumpsAndDraggingTheTabFollowsTheMouse)
{
    // Below the tab, at y 100 of the track.
    MouseMove(105, 200);
    MouseDown(105, 200, 0);
    MouseUp(105, 200, 0);
    EXPECT_EQ(slider->GetValue(true), 200.0);
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 100));
    // Grab the tab 10 pixels into it and drag 30 pixels down.
    MouseMove(105, 210);
    MouseDown(105, 210, 0);
    MouseMove(105, 240);
    EXPECT_EQ(slider->GetValue(true), 260.0);
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 130));
    MouseUp(105, 240, 0);
    // Without the button held, moving over the tab does nothing.
    MouseMove(105, 250);
    EXPECT_EQ(slider->GetValue(true), 260.0);
    ASSERT_EQ(log->changes.size(), 2u);
    EXPECT_EQ(log->changes[0], std::make_pair(200.0, true));
}

TEST_F(SliderAugmentationTest, TrackAsLongAsItsTabKeepsTheValueAtTheStart)
{
    // Wider than the tab, so that the press lands on the track beside it.
    track->SetSize(Vector2(40, 40));
    MouseMove(130, 130);
    MouseDown(130, 130, 1);
    EXPECT_EQ(slider->GetValue(true), 0.0);
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 0));
}

TEST_F(SliderAugmentationTest, FollowsTheTabToANewTrack)
{
    RefPointer<Control> longTrack = Make<Control>(manager.Get());
    longTrack->Create(Background(), nullptr, 7, Rect(Vector2(300, 0), 20, 360), 1, true);
    slider->SetValue(160, true);
    tab->SetParent(longTrack.Get(), nullptr);
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 160));
    // The old track no longer reaches the slider; the new one does.
    track->SetSize(Vector2(20, 100));
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 160));
    longTrack->SetSize(Vector2(20, 680));
    EXPECT_EQ(tab->GetPosition(), Vector2(0, 320));
}

} // namespace
