/*
 * Checks how the main window gets its rectangle and what follows a graphics failure. The window
 * tests read a style from preferences, clamp it to the desktop and apply it to a window that
 * refuses. The failure tests let a scripted responder answer the alert panel and look at the
 * preferences left for the next start. The marker tests cover a crash that ended an earlier run,
 * using child processes that really die.
 */
#include "KIVLib/Application/MainWindow.h"

#include "Platform/Qt/AlertPanelResponder.h"
#include "Platform/Qt/RunAlertPaneleUpdateObserver.h"
#include "Platform/Qt/Window.h"
#include "Render/OpenGLRender/GraphicsCrashMarker.h"
#include "Render/OpenGLRender/OpenGLCrashGuard.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

TEST(MainWindowStyleTest, TheStoredRectangleIsClampedOntoTheDesktop)
{
    const Rect desktop(0, 0, 1920, 1080);
    struct Case
    {
        const char* name;
        Vector2 minimum, size, position;
        Vector2 expectedSize, expectedPosition;
    };
    // Off the bottom right, the position becomes desktop minus size: 1920 - 1024 = 896 and 1080 -
    // 768 = 312. The minimum applies to each axis by itself, so 640 x 900 with a minimum of 1024 x
    // 768 becomes 1024 x 900. A window larger than the desktop keeps its size and moves to the
    // corner.
    const Case cases[] = {
        {"as stored", Vector2(800, 600), Vector2(1024, 768), Vector2(100, 50), Vector2(1024, 768),
         Vector2(100, 50)},
        {"smaller than the minimum", Vector2(1024, 768), Vector2(640, 900), Vector2(0, 0), Vector2(1024, 900),
         Vector2(0, 0)},
        {"off the bottom right", Vector2(0, 0), Vector2(1024, 768), Vector2(5000, 3000), Vector2(1024, 768),
         Vector2(896, 312)},
        {"off the top left", Vector2(0, 0), Vector2(1024, 768), Vector2(-500, -20), Vector2(1024, 768),
         Vector2(0, 0)},
        {"larger than the desktop", Vector2(0, 0), Vector2(2500, 1200), Vector2(300, 300),
         Vector2(2500, 1200), Vector2(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WindowStyle style;
        style.minimumSize = c.minimum;
        style.size = c.size;
        style.position = c.position;
        ClampMainWindowStyle(style, desktop);
        EXPECT_EQ(style.size, c.expectedSize);
        EXPECT_EQ(style.position, c.expectedPosition);
    }

    // A desktop whose screens start left of and above the origin.
    WindowStyle style;
    style.size = Vector2(800, 600);
    style.position = Vector2(-3000, -3000);
    ClampMainWindowStyle(style, Rect(-1280, -200, 1920, 1080));
    // The lower limit is the desktop's own corner and not zero: -3000 is raised to -1280 across
    // and to -200 down.
    EXPECT_EQ(style.position, Vector2(-1280, -200));
}

TEST(MainWindowStyleTest, ReadsThePreferencesAndLeavesUnreadableValuesAtZero)
{
    PreferencesScope preferences;
    preferences->values["mainWindowMinSize"] = String("1024 768");
    // Not two numbers separated by a space, so it reads as zero and the minimum then raises the
    // size to 1024 x 768.
    preferences->values["mainWindowSize"] = String("600x500");
    preferences->values["mainWindowOrigin"] = String("left top");
    WindowStyle style;
    // Set beforehand so that the check at the end proves the call resets it.
    style.hidden = true;
    GetMainWindowStyle(style, Rect(0, 0, 1600, 1200));
    EXPECT_EQ(ToStd(style.title), "VARO Kivmaker");
    EXPECT_EQ(style.minimumSize, Vector2(1024, 768));
    EXPECT_EQ(style.size, Vector2(1024, 768));
    EXPECT_EQ(style.position, Vector2(0, 0));
    EXPECT_FALSE(style.hidden);
}

// Refuses the first styles it is given.
class RefusingWindow : public Window
{
public:
    // The style is recorded before the count is compared, so with one refusal the first call has 1
    // > 1 and fails, and the second has 2 > 1 and succeeds.
    bool SetStyle(const WindowStyle& newStyle) override
    {
        tried.push_back(newStyle);
        return tried.size() > refusals;
    }
    std::vector<WindowStyle> tried;
    std::size_t refusals = 1;
};

TEST(MainWindowStyleTest, ARefusedStyleIsRetriedOnceAtTheOriginWith1024By768)
{
    RefPointer<RefusingWindow> window = Make<RefusingWindow>();
    WindowStyle style;
    style.title = String("VARO Kivmaker");
    style.position = Vector2(300, 200);
    style.size = Vector2(3000, 2000);
    // The minimum is above 1024 x 768 as well, so the second try has to lower it along with the
    // size. The title must stay.
    style.minimumSize = Vector2(3000, 2000);
    EXPECT_TRUE(ApplyMainWindowStyle(*window, style));
    ASSERT_EQ(window->tried.size(), 2u);
    EXPECT_EQ(window->tried[1].position, Vector2(0, 0));
    EXPECT_EQ(window->tried[1].size, Vector2(1024, 768));
    EXPECT_EQ(window->tried[1].minimumSize, Vector2(1024, 768));
    EXPECT_EQ(ToStd(window->tried[1].title), "VARO Kivmaker");

    RefPointer<RefusingWindow> stubborn = Make<RefusingWindow>();
    // More refusals than tries: the result is false after two calls, so there is no third attempt.
    stubborn->refusals = 5;
    EXPECT_FALSE(ApplyMainWindowStyle(*stubborn, style));
    EXPECT_EQ(stubborn->tried.size(), 2u);
}

// Answers every alert panel with a scripted button.
class ScriptedAnswer : public AlertPanelResponder
{
public:
    // Stands in for the user and notes whether the latest panel offered a second button, which is
    // how the tests tell a question from a plain message.
    int Answer(const RunAlertPaneleUpdateObserver& panel) override
    {
        ++panels;
        withCancel = panel.GetAlternateButton() != nullptr;
        return answer;
    }
    // 0 accepts the offer and is the default; the cancel test sets 1.
    int answer = 0;
    int panels = 0;
    bool withCancel = false;
};

// Alert panels are widgets: they need a desktop application.
class DesktopApplication
{
public:
    DesktopApplication()
    {
        // Qt allows one application object per process, so an existing one is used and this class
        // then owns nothing.
        if (QCoreApplication::instance() != nullptr)
            return;
        // Qt picks its platform plugin while the application is constructed, so the variable has
        // to be set before. Offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, arguments);
    }

private:
    // Members and not locals, because QApplication keeps referring to argc and the argument array
    // for as long as it lives. They are declared before the application and so are destroyed after
    // it.
    int argc = 1;
    char name[16] = "KIVLibTests";
    char* arguments[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
};

class GraphicsFailureTest : public ::testing::Test
{
protected:
    // Registers the address of a member. Members exist before the constructor body and until after
    // the destructor body, so the pointer is valid for as long as it is registered.
    GraphicsFailureTest() { RunAlertPaneleUpdateObserver::SetResponder(&responder); }
    ~GraphicsFailureTest() override { RunAlertPaneleUpdateObserver::SetResponder(nullptr); }

    DesktopApplication desktop;

    // count looks without inserting. Operator [] would create the key and make a later check for
    // its absence fail.
    bool Has(const char* key) const { return preferences->values.count(key) != 0; }
    std::string Value(const char* key) const
    {
        return Has(key) ? ToStd(preferences->values.at(key)) : "<none>";
    }

    PreferencesScope preferences;
    ScriptedAnswer responder;
};

TEST_F(GraphicsFailureTest, AcceptingMakesTheNextStartUseTheSimplestGraphics)
{
    preferences->values["CompatibilityModeLevel"] = String("20");
    preferences->values["ImproperShutDown"] = String("yes");
    // The responder's default answer accepts, so the level rises from 20 to 100 and the warning is
    // set for the next start.
    HandleGraphicsFailure();
    EXPECT_EQ(responder.panels, 1);
    EXPECT_TRUE(responder.withCancel);
    EXPECT_EQ(Value("CompatibilityModeLevel"), "100");
    EXPECT_EQ(Value("ShowCompatibilityModeWarningAtStartup"), "yes");
}

TEST_F(GraphicsFailureTest, CancelGoesOnRunningAndChangesNothing)
{
    responder.answer = 1;
    preferences->values["CompatibilityModeLevel"] = String("20");
    HandleGraphicsFailure();
    EXPECT_EQ(responder.panels, 1);
    EXPECT_EQ(Value("CompatibilityModeLevel"), "20");
    EXPECT_FALSE(Has("ShowCompatibilityModeWarningAtStartup"));
}

TEST_F(GraphicsFailureTest, AtLevel100OrMoreOnlyTheMessageShows)
{
    preferences->values["CompatibilityModeLevel"] = String("100");
    HandleGraphicsFailure();
    EXPECT_EQ(responder.panels, 1);
    // Level 100 is the value accepting would set, so there is nothing left to offer and the panel
    // comes without a second button.
    EXPECT_FALSE(responder.withCancel);
    EXPECT_FALSE(Has("ShowCompatibilityModeWarningAtStartup"));
}

TEST_F(GraphicsFailureTest, TheCrashGuardHandsItTheFailure)
{
    SetGraphicsFailureHandler([](const char*, u32) { HandleGraphicsFailure(); });
    // The exception thrown inside the guarded block ends up in the handler set above and doesn't
    // reach the test. The default answer then accepts the offer.
    VARO_OPENGL_GUARDED({ throw 1; });
    EXPECT_EQ(responder.panels, 1);
    EXPECT_EQ(Value("ShowCompatibilityModeWarningAtStartup"), "yes");
}

class GraphicsCrashMarkerTest : public ::testing::Test
{
protected:
    ~GraphicsCrashMarkerTest() override { GraphicsCrashMarker::Uninstall(); }

    std::string MarkerPath() const { return folder.Native() + "/GraphicsCrash.marker"; }
    String Marker() const { return String(MarkerPath().c_str()); }

    PreferencesScope preferences;
    Testing::TemporaryFolder folder{"crash-marker"};
};

TEST_F(GraphicsCrashMarkerTest, AMarkerLeftByTheLastRunIsHandledOnce)
{
    // Without a marker file the call reports false and leaves the preferences alone.
    EXPECT_FALSE(HandleGraphicsCrashMarker(Marker()));
    EXPECT_EQ(preferences->values.count("CompatibilityModeLevel"), 0u);

    std::ofstream(MarkerPath()) << "graphics\n";
    EXPECT_TRUE(HandleGraphicsCrashMarker(Marker()));
    EXPECT_EQ(ToStd(preferences->values["CompatibilityModeLevel"]), "100");
    EXPECT_EQ(ToStd(preferences->values["ShowCompatibilityModeWarningAtStartup"]), "yes");
    EXPECT_FALSE(std::filesystem::exists(MarkerPath()));
    // Handling removed the file, so the same crash isn't reported a second time.
    EXPECT_FALSE(HandleGraphicsCrashMarker(Marker()));
}

TEST_F(GraphicsCrashMarkerTest, DyingInsideAGraphicsCallLeavesTheMarker)
{
    const std::string marker = MarkerPath();
    // EXPECT_EXIT runs the block in a child process, so the signal kills the child and the test
    // goes on. Both see the same file system, which lets the parent look for the marker
    // afterwards.
    EXPECT_EXIT(
        {
            GraphicsCrashMarker::Install(marker);
            VARO_OPENGL_GUARDED({ std::raise(SIGSEGV); });
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(std::filesystem::exists(marker));
    // Removed so that the check at the end can't find the file left by the first half.
    std::filesystem::remove(marker);

    // A death outside any graphics call is no graphics crash.
    EXPECT_EXIT(
        {
            GraphicsCrashMarker::Install(marker);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
} // namespace VARO
