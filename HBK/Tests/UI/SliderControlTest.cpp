/*
 * Checks a slider's value rules and the ways to change the value: by call, by range, by stored
 * preference, by mouse and by step buttons. A change is clamped and snapped, moves the thumb, is
 * written to the preference if the slider has a key, and is reported to the observer with the old
 * value. The log therefore shows both that a change happened and that a repeated value stayed
 * silent. Mouse tests go through the fake window and pump its messages before they look at the
 * result.
 */
#include "UI/SliderControl.h"

#include "ControlKitTestSupport.h"
#include "UI/KIVSliderControl.h"

#include <cmath>
#include <vector>

using namespace VARO;
using namespace VARO::Testing;

namespace {

class ValueLog : public SliderControlObserver
{
public:
    void OnValueChanged(SliderControl*, float value, float oldValue) override
    {
        changes.push_back({value, oldValue});
    }
    std::vector<std::pair<float, float>> changes;
};

class SliderControlTest : public ControlKitFixture
{
protected:
    RefPointer<SliderControl> MakeSlider(float minimum, float maximum, float step, float value,
                                         const char* preference = "")
    {
        // The value given here is only a starting point: a readable preference under the key
        // replaces it.
        RefPointer<SliderControl> slider = Make<SliderControl>(manager.Get(), minimum, maximum, step, value);
        EXPECT_TRUE(slider->CreateParts(String(preference)));
        EXPECT_TRUE(slider->Create(Background(), nullptr, 7, Rect(100, 100, 100, 100), 0, true));
        // The track is 100 wide and the thumb 10, which leaves 90 pixels of travel. The four thumb
        // pictures, from left to right, are for idle, mouse over, pressed and disabled. The step
        // buttons get no picture.
        slider->SetImages(services.skin.Get(), Rect(0, 0, 100, 7), Rect(Vector2(0, 0), 10, 15),
                          Rect(Vector2(10, 0), 10, 15), Rect(Vector2(20, 0), 10, 15),
                          Rect(Vector2(30, 0), 10, 15), 0.0f, nullptr, Rect(), Vector2(), Rect(), Vector2());
        // Connected last, so that changes made while the slider is set up are not logged.
        log->Connect(slider.Get());
        return slider;
    }

    RefPointer<ValueLog> log = Make<ValueLog>();
};

TEST_F(SliderControlTest, ValuesAreClampedAndSnappedToTheStep)
{
    RefPointer<SliderControl> slider = MakeSlider(0, 10, 2.5f, 0);
    // 3.75 is 1.5 steps and rounds up to 5; 3.7 is 1.48 steps and rounds down to 2.5. The other
    // two lie outside the range and end at its limits.
    const std::pair<float, float> cases[] = {{3.75f, 5.0f}, {3.7f, 2.5f}, {-1.0f, 0.0f}, {12.0f, 10.0f}};
    for (const auto& [requested, expected] : cases)
    {
        slider->SetValue(requested);
        EXPECT_EQ(slider->GetValue(), expected) << requested;
    }
    // Each case differs from the value before it (0, 5, 2.5, 0, 10), so each is reported.
    EXPECT_EQ(log->changes.size(), 4u);
    // The same value, or nearly, and a step past the end tell nobody.
    slider->SetValue(10.000001f);
    slider->Increase(1);
    EXPECT_EQ(log->changes.size(), 4u);
    EXPECT_EQ(log->changes.back(), std::make_pair(10.0f, 0.0f));
    // The thumb travels the track less its own width.
    EXPECT_EQ(slider->GetThumb()->GetPosition(), Vector2(90, 0));
    slider->SetValue(5);
    EXPECT_EQ(slider->GetThumb()->GetPosition(), Vector2(45, 0));
}

TEST_F(SliderControlTest, ANewRangeAlwaysHoldsTheValue)
{
    RefPointer<SliderControl> slider = MakeSlider(0, 10, 0, 2);
    // The same value passed again is still brought into the range.
    slider->SetRange(5, 10, 0, 2);
    EXPECT_EQ(slider->GetValue(), 5.0f);
    EXPECT_EQ(log->changes.size(), 1u);
    // A range without length has no fraction to place the thumb by, since that would be 0 / 0. The
    // value becomes the single one allowed and the thumb rests at the start.
    slider->SetRange(4, 4, 0, 7);
    EXPECT_EQ(slider->GetValue(), 4.0f);
    EXPECT_EQ(slider->GetThumb()->GetPosition(), Vector2(0, 0));
    slider->SetValue(9);
    EXPECT_EQ(slider->GetValue(), 4.0f);
    EXPECT_FALSE(std::isnan(slider->GetThumb()->GetPosition().x));
}

TEST_F(SliderControlTest, APreferenceKeyedSliderWritesEveryChange)
{
    RefPointer<SliderControl> slider = MakeSlider(0, 1, 0, 0.5f, "ZoomLevel");
    slider->SetValue(0.25f);
    EXPECT_EQ((*preferences).values["ZoomLevel"], String("0.25"));
    slider->SetValue(0.000001f);
    // A value this close to zero is stored as a plain 0, not in exponent form.
    EXPECT_EQ((*preferences).values["ZoomLevel"], String("0"));
    slider->SetValue(0.1f);
    // Thirty significant digits show the float exactly.
    EXPECT_EQ((*preferences).values["ZoomLevel"], String("0.100000001490116119384765625"));
    const size_t writes = log->changes.size();
    slider->SetValue(0.1f);
    EXPECT_EQ(log->changes.size(), writes);

    // The 0 passed here gives way to the stored text, whose digits bring back exactly the same
    // float.
    RefPointer<SliderControl> next = MakeSlider(0, 1, 0, 0, "ZoomLevel");
    EXPECT_EQ(next->GetValue(), 0.1f);
    (*preferences).values["Broken"] = String("abc");
    // Text that is no number must leave the starting value alone. Zero lies inside this range, so
    // a failed conversion taken as 0 would show up.
    RefPointer<SliderControl> broken = MakeSlider(-1, 1, 0, 0.5f, "Broken");
    EXPECT_EQ(broken->GetValue(), 0.5f);
}

TEST_F(SliderControlTest, AClickOnTheTrackMovesTheValueThere)
{
    RefPointer<SliderControl> slider = MakeSlider(0, 10, 2.5f, 0);
    // 75 pixels into a track of 100. The step of 2.5 brings the result to 7.5.
    window->OnMouseMove(Vector2(175, 103));
    window->OnMouseDown(Vector2(175, 103), 0);
    window->PumpMessages();
    EXPECT_TRUE(slider->IsDragging());
    window->OnMouseUp(Vector2(175, 103), 0);
    window->PumpMessages();
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_EQ(slider->GetValue(), 7.5f);
    // Released left of the track: the minimum.
    window->OnMouseMove(Vector2(101, 103));
    window->OnMouseDown(Vector2(101, 103), 0);
    window->PumpMessages();
    window->OnMouseMove(Vector2(60, 103));
    // While the button is held the value stays as it was; the release below sets it.
    EXPECT_EQ(slider->GetValue(), 7.5f);
    window->OnMouseUp(Vector2(60, 103), 0);
    window->PumpMessages();
    // x 60 is 40 pixels left of the track, and the result is held at the minimum.
    EXPECT_EQ(slider->GetValue(), 0.0f);
}

TEST_F(SliderControlTest, TheThumbShowsWhereTheMouseIs)
{
    RefPointer<SliderControl> slider = MakeSlider(0, 10, 0, 0);
    EXPECT_EQ(slider->GetThumb()->GetImageRect(), Rect(Vector2(0, 0), 10, 15));
    window->OnMouseMove(Vector2(105, 105));
    // The picture changes on the move itself, before messages are pumped.
    EXPECT_EQ(slider->GetThumb()->GetImageRect(), Rect(Vector2(10, 0), 10, 15));
    window->OnMouseDown(Vector2(105, 105), 0);
    window->PumpMessages();
    EXPECT_EQ(slider->GetThumb()->GetImageRect(), Rect(Vector2(20, 0), 10, 15));
    window->OnMouseUp(Vector2(105, 105), 0);
    window->PumpMessages();
    slider->SetEnable(false);
    // The mouse is still over the thumb, so the disabled picture takes precedence over the
    // mouse-over one.
    EXPECT_EQ(slider->GetThumb()->GetImageRect(), Rect(Vector2(30, 0), 10, 15));
}

TEST_F(SliderControlTest, TheSkinnedSliderStepsWithItsButtons)
{
    RefPointer<KIVSliderControl> slider = Make<KIVSliderControl>(manager.Get(), 0, 4, 1, 0);
    ASSERT_TRUE(slider->CreateSkin(false, String(), Background(), nullptr));
    log->Connect(slider.Get());
    EXPECT_EQ(services.loadedPaths, std::vector<std::string>{"Graphics/KIVgraphics01.png"});
    RenderControl* track = slider->GetTrack();
    EXPECT_EQ(track->GetImageRect(), Rect(Vector2(169, 257), 60, 7));
    ButtonControl* decrease = slider->GetDecreaseButton();
    ButtonControl* increase = slider->GetIncreaseButton();
    // The buttons sit beside the track, centred on it.
    EXPECT_EQ(increase->GetPosition().x, track->GetPosition().x + track->GetSize().x);
    EXPECT_EQ(decrease->GetPosition().x + decrease->GetSize().x, track->GetPosition().x);
    // Compares the two centres: half of the 16 pixel button and half of the 7 pixel track. Half a
    // pixel is allowed for rounding.
    EXPECT_NEAR(increase->GetPosition().y + 8, track->GetPosition().y + 3.5f, 0.5f);
    // The value starts at the minimum, so there is nothing to decrease.
    EXPECT_FALSE(decrease->IsEnabled());
    EXPECT_TRUE(increase->IsEnabled());
    EXPECT_EQ(increase->GetStateDescription(2)->imageRect, Rect(Vector2(213, 266), 17, 16));

    const Vector2 at = increase->GetAbsolutePosition() + Vector2(5, 5);
    // One click more than the range has steps. The fourth reaches 4 and disables the button, so
    // the fifth must neither change the value nor be logged.
    for (int click = 0; click < 5; ++click)
    {
        window->OnMouseMove(at);
        window->OnMouseDown(at, 0);
        window->PumpMessages();
        window->OnMouseUp(at, 0);
        window->PumpMessages();
    }
    EXPECT_EQ(slider->GetValue(), 4.0f);
    EXPECT_EQ(log->changes.size(), 4u);
    EXPECT_FALSE(increase->IsEnabled());
    EXPECT_TRUE(decrease->IsEnabled());

    slider->SetEnable(false);
    // Disabling the slider swaps the pictures of its parts too; this track picture is 61 wide, not
    // 60.
    EXPECT_EQ(track->GetImageRect(), Rect(Vector2(169, 248), 61, 7));
    EXPECT_EQ(slider->GetThumb()->GetImageRect(), Rect(Vector2(251, 284), 11, 15));
}

} // namespace
