#include "Base/ErrorRoot.h"
#include "Base/ErrorTree.h"
#include "Base/Platform.h"
#include "KIVLib/BuildingView/BackgroundControlObserver.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Application/ExitCommand.h"
#include "KIVLib/Core/KIVErrorHandler.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/ApplicationStartup.h"
#include "PreferencesStoreStartup.h"
#include "Resources/TemporaryFolder.h"
#include "Support/TestText.h"
#include "UI/ControlManager.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace VARO {
namespace {

// Keeps its message boxes and quits; its answer to ShouldTerminate is the test's.
class StartupHandlersApplication : public Application
{
public:
    explicit StartupHandlersApplication(ApplicationStartup* startup)
        : Application(String("Kivmaker Test"), BasicArray<String>{String("/opt/kiv/Kivmaker")}, startup)
    {
    }
    // Stores each box as "message / title", with nothing after the slash when the title is null,
    // so a test can compare text and order in one vector.
    int MessageBox(u32, const String& message, const String* title, const String*, const String*,
                   const String*) override
    {
        boxes.push_back(ToStd(message) + " / " + (title ? ToStd(*title) : std::string()));
        return 0;
    }
    bool ShouldTerminate() override { return allowQuit; }
    void Quit(u8 code) override { quits.push_back(code); }

    bool allowQuit = true;
    std::vector<std::string> boxes;
    std::vector<int> quits;
};

class StartupHandlersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to exist on disk before it is opened through the root directory on the
        // next line.
        std::filesystem::create_directories(root.NativePath("support"));
        support = root.Get()->OpenDirectory(String("support"), false);
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        InstallFolders();
        application = std::make_unique<StartupHandlersApplication>(&startup);
        // Set on both sides of the construction: the application's constructor already runs with
        // the temporary folder, and the folder is in force afterwards whatever the constructor did
        // to the provider.
        InstallFolders();
    }

    void TearDown() override
    {
        // The application goes first, while the provider still answers with the temporary folder;
        // only then does the previous provider return.
        application = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    void InstallFolders()
    {
        // The lambda captures the folder by value and so holds its own reference. Ids other than 2
        // get a null directory.
        Platform::Get().SetSpecialDirectoryProvider(
            [folder = support](u32 id, bool) { return id == 2 ? folder : RefPointer<Directory>(); });
    }

    static u64 StartupCode(u16 value)
    {
        // The application type and the handler's own facility mark a code as a startup report;
        // only the value differs between tests.
        return MakeErrorCode(errSeverityError, errTypeApplication, KIVErrorHandler::kApplicationFacility,
                             value);
    }

    static std::string Cleanup()
    {
        String value;
        PreferencesStore::Get()->GetPreference(String("Cleanup"), value);
        return ToStd(value);
    }

    VARO::TemporaryFolder root;
    RefPointer<Directory> support;
    Platform::SpecialDirectoryProvider previousProvider;
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    Testing::PreferencesStoreStartup startup;
    std::unique_ptr<StartupHandlersApplication> application;
};

TEST_F(StartupHandlersTest, TheErrorHandlerShowsOnlyStartupReportsAndTheirNestedOnes)
{
    KIVErrorHandler handler;
    ErrorTree report(StartupCode(6), String("SETUPERRORGENERIC"), false);
    report.AddChildFirst(new ErrorTree(StartupCode(3), String("SETUPLUAGENERIC"), false));
    // This child has an internal error type and another facility. It must produce no box, although
    // it hangs under a startup report whose other child does.
    report.AddChildFirst(
        new ErrorTree(MakeErrorCode(errSeverityError, errTypeInternal, 4712, 3), String("core"), false));
    handler.HandleError(&report);
    // The parent's box comes before its child's. Both carry the same title, whatever the message.
    EXPECT_EQ(application->boxes, (std::vector<std::string>{"SETUPERRORGENERIC / ??SETUPERRORTITLE??",
                                                            "SETUPLUAGENERIC / ??SETUPERRORTITLE??"}));
    // Values 6 and 3 must not request a cleanup; the next test covers the one that does.
    EXPECT_NE(Cleanup(), "yes");
}

TEST_F(StartupHandlersTest, AFailedSceneManagerAsksTheNextStartToCleanUp)
{
    KIVErrorHandler handler;
    ErrorTree report(StartupCode(KIVErrorHandler::kSceneManagerFailed), String("SETUPERRORGENERIC"), false);
    handler.HandleError(&report);
    // The request is stored as a preference, and the report still gets its one box.
    EXPECT_EQ(Cleanup(), "yes");
    EXPECT_EQ(application->boxes.size(), 1u);
}

TEST_F(StartupHandlersTest, QuitAsksTheApplicationFirst)
{
    RefPointer<ExitCommand> quit = Make<ExitCommand>();
    EXPECT_TRUE(quit->GetEnable());
    application->allowQuit = false;
    quit->Do();
    // The refused attempt must leave no quit code behind, so the single entry counted below comes
    // from the second Do.
    EXPECT_TRUE(application->quits.empty());
    application->allowQuit = true;
    quit->Do();
    EXPECT_EQ(application->quits.size(), 1u);
}

TEST(BackgroundControlObserverTest, HandsTheFocusOnToTheBuildingView)
{
    RefPointer<Testing::FakeWindow> window = Make<Testing::FakeWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    manager->Initialize();
    RefPointer<Control> view = Make<Control>(manager.Get());
    ASSERT_TRUE(view->Create(manager->GetBackground(), nullptr, 7 | Control::StyleKeyboardFocus,
                             Rect(0, 0, 100, 100), 0, true));
    Control* background = manager->GetBackground();
    // The background needs the focus flag itself, since the test asks the manager to focus it and
    // expects the focus to end up elsewhere.
    ASSERT_TRUE(background->SetInteractionFlags(background->GetInteractionFlags() |
                                                Control::InteractionKeyboardFocus));
    RefPointer<BackgroundControlObserver> observer = Make<BackgroundControlObserver>(view.Get());
    observer->Connect(background);
    // Starting with no focus proves that the view gets it from the observer's reaction and did not
    // hold it before.
    manager->SetFocus(nullptr);
    ASSERT_EQ(manager->GetKeyboardFocus(), nullptr);
    manager->SetFocus(background);
    EXPECT_EQ(manager->GetKeyboardFocus(), view.Get());
    // The references to the observer and the view are dropped before the manager that they work
    // with shuts down.
    observer = nullptr;
    view = nullptr;
    manager->Shutdown();
}

} // namespace
} // namespace VARO
