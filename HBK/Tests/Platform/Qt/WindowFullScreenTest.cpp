// Full screen through a scripted display provider: which mode is asked for, what is
// captured, switched and released, and what the window remembers of its windowed placement.

#include "Platform/Qt/Window.h"

#include "Platform/Qt/DisplayProvider.h"
#include "Platform/Qt/PlatformTestApplication.h"
#include "Platform/Qt/VAROMacWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

// Gives a mode as width, height and depth, such as "800x600x24", the form used in the recorded
// calls.
std::string Text(const DisplayMode& mode)
{
    return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "x" + std::to_string(mode.bitsPerPixel);
}

// A main display with a current mode and a list of further modes it offers exactly.
class FakeDisplayProvider : public DisplayProvider
{
public:
    DisplayMode current{1280, 1024, 24};
    std::vector<DisplayMode> offered{{1280, 1024, 24}, {800, 600, 24}, {800, 600, 16}};
    bool captureSucceeds = true;
    bool switchSucceeds = true;
    // One list for all the calls, so tests can check their order as well as their number.
    // GetCurrentMode leaves no entry.
    std::vector<std::string> calls;

    DisplayMode GetCurrentMode() override { return current; }
    // The depth comes first here but last in DisplayMode. A mode is exact only if width, height
    // and depth all match; otherwise the current mode is returned with exact set to false.
    DisplayMode GetBestMode(u32 bitsPerPixel, u32 width, u32 height, bool& exact) override
    {
        const DisplayMode asked{width, height, bitsPerPixel};
        calls.push_back("best " + Text(asked));
        exact = false;
        for (const DisplayMode& mode : offered)
            exact = exact || mode == asked;
        return exact ? asked : current;
    }
    bool CaptureAll() override
    {
        calls.push_back("capture");
        return captureSucceeds;
    }
    bool ReleaseAll() override
    {
        calls.push_back("release");
        return true;
    }
    bool SwitchMode(const DisplayMode& mode) override
    {
        calls.push_back("switch " + Text(mode));
        // A successful switch changes what GetCurrentMode reports from then on, as a real display
        // would; a failed one leaves it alone.
        if (switchSucceeds)
            current = mode;
        return switchSucceeds;
    }
};

// Each test starts with a hidden 640 by 480 window at 40, 50 and an empty list of calls. The fake
// display must be installed for as long as the window lives.
class WindowFullScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DisplayProvider::Install(&displays);
        window = new Window;
        ASSERT_TRUE(window->SetStyle(Windowed()));
        // Drops whatever the first style has asked of the display, so a test sees only its own
        // calls.
        displays.calls.clear();
    }
    void TearDown() override
    {
        // A test that destroys the window itself sets the pointer to null. Destroying comes before
        // the provider is taken away, because it may still have to restore a mode and release the
        // displays.
        if (window)
            window->Destroy();
        window = nullptr;
        DisplayProvider::Install(nullptr);
    }

    static WindowStyle Windowed()
    {
        WindowStyle style;
        style.title = String("Full Screen Test");
        style.position = Vector2(40, 50);
        style.size = Vector2(640, 480);
        // Keeps the window off the screen while the tests run.
        style.hidden = true;
        return style;
    }

    // Takes over the windowed position and title, so the tests can see what entering full screen
    // replaces. A depth of 0 leaves the choice to the window.
    static WindowStyle FullScreen(Vector2 size, u32 bitsPerPixel = 0)
    {
        WindowStyle style = Windowed();
        style.fullScreen = true;
        style.size = size;
        style.bitsPerPixel = bitsPerPixel;
        return style;
    }

    using Calls = std::vector<std::string>;

    FakeDisplayProvider displays;
    RefPointer<Window> window;
};

// At the screen's own size nothing is switched; leaving gives the windowed placement back.
TEST_F(WindowFullScreenTest, TheScreensSizeIsEnteredAndLeftWithTheWindowedPlacementBack)
{
    ASSERT_TRUE(window->SetStyle(FullScreen(Vector2(1280, 1024))));
    // The depth of 24 is taken from the current mode. The mode found equals the current one, so
    // the displays are captured but no switch follows.
    EXPECT_EQ(displays.calls, (Calls{"best 1280x1024x24", "capture"}));
    EXPECT_TRUE(window->AreDisplaysCaptured());
    EXPECT_TRUE(window->GetStyle().fullScreen);
    // The position 40, 50 asked for is replaced by the screen's origin, and the title bar is
    // dropped. The windowed style keeps the former placement for the way back.
    EXPECT_EQ(window->GetStyle().position, Vector2(0, 0));
    EXPECT_FALSE(window->GetStyle().titled);
    EXPECT_EQ(window->GetWindowedStyle().position, Vector2(40, 50));
    EXPECT_EQ(window->GetWindowedStyle().size, Vector2(640, 480));

    displays.calls.clear();
    ASSERT_TRUE(window->SetStyle(window->GetWindowedStyle()));
    // No mode was switched on entering, so there is none to restore and releasing is enough.
    EXPECT_EQ(displays.calls, (Calls{"release"}));
    EXPECT_FALSE(window->AreDisplaysCaptured());
    EXPECT_FALSE(window->GetStyle().fullScreen);
    EXPECT_EQ(window->GetStyle().position, Vector2(40, 50));
    EXPECT_EQ(window->GetStyle().size, Vector2(640, 480));
    EXPECT_EQ(window->GetWindowedStyle().size, Vector2(640, 480));
}

TEST_F(WindowFullScreenTest, ASizeWithoutAnExactModeFailsAndCapturesNothing)
{
    ASSERT_FALSE(window->SetStyle(FullScreen(Vector2(1000, 700))));
    // The search comes before the capture, so a size without an exact mode fails while the
    // displays and the old style are still untouched.
    EXPECT_EQ(displays.calls, (Calls{"best 1000x700x24"}));
    EXPECT_FALSE(window->AreDisplaysCaptured());
    EXPECT_FALSE(window->GetStyle().fullScreen);
    EXPECT_EQ(window->GetStyle().size, Vector2(640, 480));
}

// Fractions are dropped, a depth of 0 is the current one, and another mode is switched to;
// the windowed style afterwards restores the saved mode before releasing.
TEST_F(WindowFullScreenTest, AnotherExactModeIsSwitchedToAndRestoredOnLeaving)
{
    ASSERT_TRUE(window->SetStyle(FullScreen(Vector2(800.7f, 600.2f))));
    EXPECT_EQ(displays.calls, (Calls{"best 800x600x24", "capture", "switch 800x600x24"}));

    displays.calls.clear();
    // Going from one full screen mode to another keeps the capture, so there is no second
    // "capture". The mode saved on first entering is kept too: leaving restores 1280x1024x24 and
    // not the 800x600x24 in between.
    ASSERT_TRUE(window->SetStyle(FullScreen(Vector2(800, 600), 16)));
    EXPECT_EQ(displays.calls, (Calls{"best 800x600x16", "switch 800x600x16"}));

    displays.calls.clear();
    ASSERT_TRUE(window->SetStyle(Windowed()));
    EXPECT_EQ(displays.calls, (Calls{"switch 1280x1024x24", "release"}));
    EXPECT_EQ(Text(displays.current), "1280x1024x24");
}

TEST_F(WindowFullScreenTest, AFailedSwitchFailsTheStyleAndTheDestroyStillGivesEverythingBack)
{
    displays.switchSucceeds = false;
    EXPECT_FALSE(window->SetStyle(FullScreen(Vector2(800, 600))));
    EXPECT_FALSE(window->GetStyle().fullScreen);
    // The capture comes before the switch, so after a failed switch the window still holds the
    // displays, although its style is not full screen.
    EXPECT_TRUE(window->AreDisplaysCaptured());

    displays.switchSucceeds = true;
    // Stands for a display left in another mode, which gives Destroy something to restore. It must
    // switch back to the saved mode first and release afterwards.
    displays.current = DisplayMode{800, 600, 24};
    displays.calls.clear();
    window->Destroy();
    EXPECT_EQ(displays.calls, (Calls{"switch 1280x1024x24", "release"}));
    EXPECT_FALSE(window->AreDisplaysCaptured());
    // Keeps TearDown from destroying the window a second time.
    window = nullptr;
}

TEST_F(WindowFullScreenTest, CapturesAndReleasesAreCountedOnce)
{
    // Releasing what is not held succeeds without reaching the provider, and so does capturing
    // twice. Five calls on the window therefore come down to one capture and one release.
    EXPECT_TRUE(window->ReleaseDisplays());
    EXPECT_TRUE(window->CaptureDisplays());
    EXPECT_TRUE(window->CaptureDisplays());
    EXPECT_TRUE(window->ReleaseDisplays());
    EXPECT_TRUE(window->ReleaseDisplays());
    EXPECT_EQ(displays.calls, (Calls{"capture", "release"}));

    displays.captureSucceeds = false;
    EXPECT_FALSE(window->CaptureDisplays());
    EXPECT_FALSE(window->AreDisplaysCaptured());
    // The fake would accept this switch, so the refusal comes from the window: without captured
    // displays it does not change the mode.
    EXPECT_FALSE(window->SwitchDisplayMode(DisplayMode{800, 600, 24}));
}

} // namespace
} // namespace VARO
