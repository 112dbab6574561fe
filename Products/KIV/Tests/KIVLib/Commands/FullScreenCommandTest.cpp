// The "fullScreen" command on a real main window, with the screen a scripted display.

#include "KIVLib/Commands/FullScreenCommand.h"

#include "Base/Platform.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Platform/Qt/DisplayProvider.h"
#include "Platform/Qt/Window.h"
#include "Support/TestText.h"

#include "../Application/PreferencesStoreStartup.h"
#include "../Palettes/PaletteTestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace VARO {
namespace {

// A screen of 1280 x 1024 at 24 bits that offers only its current mode, as the desktop does.
class ScreenOnly : public DisplayProvider
{
public:
    // Reports the scripted screen, whatever the machine running the test has.
    DisplayMode GetCurrentMode() override { return screen; }
    // Hands back the same screen for every request and tells through exact whether it fits. 1280 x
    // 1024 at 24 bits is exact, 640 x 480 is not. Note that the bit depth comes first in the
    // parameters but last in DisplayMode.
    DisplayMode GetBestMode(u32 bitsPerPixel, u32 width, u32 height, bool& exact) override
    {
        exact = screen == DisplayMode{width, height, bitsPerPixel} && !refuseEverything;
        return screen;
    }
    // Capturing, releasing and switching succeed without touching a real display, so only
    // GetBestMode can turn a request down.
    bool CaptureAll() override { return true; }
    bool ReleaseAll() override { return true; }
    bool SwitchMode(const DisplayMode&) override { return true; }

    DisplayMode screen{1280, 1024, 24};
    // Makes even the current mode count as inexact, which stands for a screen that cannot go full
    // screen.
    bool refuseEverything = false;
};

class FullScreenCommandTest : public ::testing::Test
{
protected:
    FullScreenCommandTest()
    {
        // Qt allows one application object per process, so an existing one is reused. The platform
        // must be chosen before the object is built; "offscreen" lets the windows work without a
        // display.
        if (QCoreApplication::instance() == nullptr)
        {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            desktop = std::make_unique<QApplication>(argc, arguments);
        }
    }

    void SetUp() override
    {
        // Installed before the window and the command exist, so that neither meets the real
        // display provider.
        DisplayProvider::Install(&displays);
        window = new Window;
        WindowStyle style;
        style.title = String("Kivmaker");
        style.position = Vector2(40, 50);
        style.size = Vector2(640, 480);
        style.hidden = true;
        ASSERT_TRUE(window->SetStyle(style));
        command = Make<FullScreenCommand>(window.Get());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the command refers to the window, so it goes first. The
        // provider is uninstalled last, since it is a member of this fixture and the global
        // pointer would otherwise outlive it.
        command = nullptr;
        window->Destroy();
        window = nullptr;
        DisplayProvider::Install(nullptr);
    }

    // QApplication keeps referring to argc and the argument array for its whole life. These
    // members are declared before desktop, so they are destroyed after it; keep that order.
    int argc = 1;
    char name[16] = "KIVLibTests";
    char* arguments[2] = {name, nullptr};
    std::unique_ptr<QApplication> desktop;
    ScreenOnly displays;
    RefPointer<Window> window;
    RefPointer<FullScreenCommand> command;
};

TEST_F(FullScreenCommandTest, TogglesBetweenTheWindowedPlacementAndTheWholeScreen)
{
    EXPECT_TRUE(command->GetToggleable());
    EXPECT_FALSE(command->GetToggled());

    command->Do();
    EXPECT_TRUE(window->GetStyle().fullScreen);
    EXPECT_EQ(window->GetStyle().size, Vector2(1280, 1024));
    EXPECT_TRUE(command->GetToggled());

    // The second run must bring back the exact placement from SetUp, so the command or window has
    // to remember it while the style holds the screen's size.
    command->Do();
    EXPECT_FALSE(window->GetStyle().fullScreen);
    EXPECT_EQ(window->GetStyle().position, Vector2(40, 50));
    EXPECT_EQ(window->GetStyle().size, Vector2(640, 480));
    EXPECT_TRUE(window->GetStyle().titled);
    EXPECT_FALSE(command->GetToggled());
}

TEST_F(FullScreenCommandTest, AScreenWithoutTheModeLeavesTheWindowAsItWas)
{
    displays.refuseEverything = true;
    command->Do();
    EXPECT_FALSE(window->GetStyle().fullScreen);
    EXPECT_EQ(window->GetStyle().size, Vector2(640, 480));
    EXPECT_FALSE(command->GetToggled());
    // CaptureAll would have succeeded, so this shows that a refused mode leaves no display
    // captured.
    EXPECT_FALSE(window->AreDisplaysCaptured());
}

TEST_F(FullScreenCommandTest, QuittingInFullScreenStoresTheWindowedPlacement)
{
    PaletteTest::PaletteFolder folder;
    // Puts a file into "support" so that the directory exists when it is opened on the next line.
    folder.Write("support/.keep", "");
    const RefPointer<Directory> support = folder.Open("support");
    // The provider belongs to the global platform object, so the old one is kept and put back at
    // the end for the tests that follow.
    const Platform::SpecialDirectoryProvider previous = Platform::Get().GetSpecialDirectoryProvider();
    // Answers id 2 with the test's folder and any other id with null. The lambda holds its own
    // reference to the directory.
    Platform::Get().SetSpecialDirectoryProvider(
        [support](u32 id, bool) { return id == 2 ? support : RefPointer<Directory>(); });
    Testing::PreferencesStoreStartup startup;
    RefPointer<KIVApplication> application =
        Make<KIVApplication>(String("Kivmaker Test"), BasicArray<String>{String("/opt/kiv/Kivmaker")}, &startup);
    application->SetMainWindow(window.Get());

    command->Do();
    ASSERT_TRUE(window->GetStyle().fullScreen);
    // Terminates while still in full screen. The stored strings must be the windowed "40 50" and
    // "640 480", not the 1280 x 1024 the window has at this moment.
    application->WillTerminate();
    String origin;
    String size;
    EXPECT_TRUE(PreferencesStore::Get()->GetPreference(String("mainWindowOrigin"), origin));
    EXPECT_TRUE(PreferencesStore::Get()->GetPreference(String("mainWindowSize"), size));
    EXPECT_EQ(ToStd(origin), "40 50");
    EXPECT_EQ(ToStd(size), "640 480");

    // The window belongs to the fixture and is destroyed in TearDown, so the application lets go
    // of it before its own resources are released.
    application->SetMainWindow(nullptr);
    application->ReleaseResources();
    application = nullptr;
    Platform::Get().SetSpecialDirectoryProvider(previous);
}

} // namespace
} // namespace VARO
