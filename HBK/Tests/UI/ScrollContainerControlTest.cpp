/*
 * Checks the layout of a scroll container's parts, its scrolling by button and by slider, and the
 * sound that goes with it. The fixture turns the sound preference on before a container exists,
 * and each test builds a 200 x 300 container whose part rectangles follow from that size. Clicks
 * travel through the fake window's message queue, and the counting subclass records the times a
 * sound was available to play.
 */
#include "UI/ScrollContainerControl.h"

#include "ControlKitTestSupport.h"

using namespace VARO;
using namespace VARO::Testing;

namespace {

// Counts the sounds it would play.
class CountingScrollContainer : public ScrollContainerControl
{
public:
    using ScrollContainerControl::ScrollContainerControl;
    int plays = 0;

protected:
    void PlayScrollSound() override
    {
        // With the preference off there is no sound, so a muted call leaves the count alone.
        if (GetScrollSound())
            ++plays;
        ScrollContainerControl::PlayScrollSound();
    }
};

class ScrollContainerControlTest : public ControlKitFixture
{
protected:
    ScrollContainerControlTest()
    {
        (*preferences).values["PLAYSOUND"] = String("1");
        // Parks the mouse away from the container at (100, 100), so that no part starts out under
        // it.
        window->OnMouseMove(Vector2(5.0f, 5.0f));
        window->PumpMessages();
    }

    // This name hides the free Make inside the class, which is why the calls below are qualified.
    RefPointer<CountingScrollContainer> Make(unsigned bars, bool framed)
    {
        RefPointer<CountingScrollContainer> made = VARO::Make<CountingScrollContainer>(manager.Get());
        EXPECT_TRUE(made->Create(bars, framed, Background()));
        made->SetRect(Rect(Vector2(100, 100), 200, 300));
        return made;
    }
    RefPointer<Control> MakeContent(float width, float height)
    {
        RefPointer<Control> made = VARO::Make<Control>(manager.Get());
        made->Create(Background(), nullptr, 7, Rect(Vector2(0, 0), width, height), 1, true);
        return made;
    }
    void Click(Control* control)
    {
        // Two pixels inside the control's corner, in window coordinates. The messages are pumped
        // at the end because the press and release are queued.
        const Vector2 root = control->GetAbsolutePosition() + Vector2(2, 2);
        window->OnMouseMove(root);
        window->OnMouseDown(root, 0);
        window->OnMouseUp(root, 0);
        window->PumpMessages();
    }
};

TEST_F(ScrollContainerControlTest, AVerticalFramedControlHasOnlyTheVerticalParts)
{
    RefPointer<CountingScrollContainer> scroll = Make(ScrollContainerControl::VerticalBar, true);
    EXPECT_EQ(services.loadedPaths.back(), "Graphics/EditScreen/EditMode_Final.png");
    EXPECT_EQ(services.soundNames, std::vector<std::string>{"IA_scroll.wav"});
    EXPECT_EQ(scroll->GetParent(), Background());
    // The width is 200 less the 16 pixel bar and a 1 pixel edge; the height is 300 less an edge at
    // top and bottom.
    EXPECT_EQ(scroll->GetView()->GetRect(), Rect(Vector2(1, 1), 183, 298));
    // The bar leaves 14 pixels for the button at each end: 300 - 2 * 14 = 272.
    EXPECT_EQ(scroll->GetBar(true)->GetRect(), Rect(Vector2(184, 14), 16, 272));
    EXPECT_EQ(scroll->GetTrack(true)->GetRect(), Rect(Vector2(0, 0), 16, 272));
    EXPECT_EQ(scroll->GetBar(true)->GetFirstChild(), scroll->GetTrack(true));
    EXPECT_EQ(scroll->GetTab(true)->GetSize().x, 12.0f);
    EXPECT_EQ(scroll->GetEndButton(true)->GetRect(), Rect(Vector2(184, 286), 16, 14));
    EXPECT_EQ(scroll->GetBar(false), nullptr);
    EXPECT_EQ(scroll->GetTrack(false), nullptr);
    EXPECT_EQ(scroll->GetCorner(), nullptr);
    EXPECT_EQ(scroll->GetOuterFrame()->GetRect(), Rect(Vector2(0, 0), 200, 300));
    EXPECT_EQ(scroll->GetInnerFrame()->GetRect(), Rect(Vector2(1, 1), 198, 298));
}

TEST_F(ScrollContainerControlTest, BothBarsMeetAtAGreyCorner)
{
    RefPointer<CountingScrollContainer> scroll = Make(ScrollContainerControl::BothBars, false);
    EXPECT_EQ(scroll->GetCorner()->GetRect(), Rect(Vector2(184, 284), 16, 16));
    EXPECT_EQ(dynamic_cast<RenderControl*>(scroll->GetCorner())->GetBlendColor().r, 0.85f);
    // The horizontal bar now takes 16 pixels of height as well: 300 - 16 - 1 = 283.
    EXPECT_EQ(scroll->GetView()->GetRect(), Rect(Vector2(1, 1), 183, 283));
    EXPECT_EQ(scroll->GetOuterFrame(), nullptr);
    // Without the sheet nothing is built.
    services.skinMissing = true;
    RefPointer<ScrollContainerControl> failed = VARO::Make<ScrollContainerControl>(manager.Get());
    EXPECT_FALSE(failed->Create(ScrollContainerControl::BothBars, true, Background()));
}

TEST_F(ScrollContainerControlTest, ScrollingPlaysTheSoundWhileThePreferenceAllows)
{
    RefPointer<CountingScrollContainer> scroll = Make(ScrollContainerControl::VerticalBar, true);
    RefPointer<Control> content = MakeContent(100, 1000);
    scroll->SetContent(content.Get());
    // Setting the content may already have played, so later counts are taken relative to this.
    const int afterContent = scroll->plays;
    Click(scroll->GetEndButton(true));
    EXPECT_EQ(content->GetPosition().y, -32.0f);
    // The click and the value change it causes.
    EXPECT_EQ(scroll->plays, afterContent + 2);
    preferences->SetPreference(String("PLAYSOUND"), String("0"));
    // The container follows the preference at once, without being rebuilt.
    EXPECT_EQ(scroll->GetScrollSound(), nullptr);
    Click(scroll->GetEndButton(true));
    // Muting stops the sound but not the scrolling: a second click adds another 32 pixels.
    EXPECT_EQ(content->GetPosition().y, -64.0f);
    EXPECT_EQ(scroll->plays, afterContent + 2);
    preferences->SetPreference(String("PLAYSOUND"), String("1"));
    EXPECT_NE(scroll->GetScrollSound(), nullptr);
    // A programmatic scroll plays too.
    scroll->GetSlider(true)->SetValue(100, true);
    // No button is pressed here, so only the value change plays and the count rises by one, not
    // two.
    EXPECT_EQ(scroll->plays, afterContent + 3);
}

} // namespace
