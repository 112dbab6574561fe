/*
 * Runs the start mode from Enter to Quit in temporary folders and checks what it installs, what it
 * asks the user and how its progress bar moves. One fixture stands in for the user and asset
 * folders, records alerts and quits, and ticks the mode until it quits. The online tests build on
 * it with scripted service steps, which call back into the mode to complete a step and schedule
 * the next. The file copier and the palette folder reconciler are also tested on their own. Tests
 * that start more than once must reset the recorded state in between.
 */
#include "KIVLib/Modes/StartMode.h"

#include "../Application/PreferencesStoreStartup.h"
#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "KIVLib/Modes/CopyFilesPGThread.h"
#include "KIVLib/Modes/PaletteFolderReconciler.h"
#include "KIVLib/Modes/StartModeOnlineSteps.h"
#include "Platform/Qt/DesktopOpener.h"
#include "Platform/Qt/DesktopServices.h"
#include "Platform/Qt/ApplicationStartup.h"
#include "Resources/TemporaryFolder.h"
#include "Storage/Attributes.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"
#include "Support/SpecialFolderScope.h"
#include "Support/TestText.h"
#include "UI/ControlManager.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Keeps the alerts and quits instead of showing and doing them.
class StartModeTestApplication : public KIVApplication
{
public:
    explicit StartModeTestApplication(ApplicationStartup* startup)
        : KIVApplication(String("Kivmaker Test"), BasicArray<String>{String("/opt/kiv/Kivmaker")}, startup)
    {
    }

    // Records the alert and answers from the front of the list. With answers {0, 1} the first
    // alert gets 0, the second 1 and a third one 0 again.
    int MessageBox(u32, const String& message, const String*, const String*, const String*,
                   const String*) override
    {
        alerts.push_back(ToStd(message));
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Only records the code, so the test process goes on. RunStart takes the first entry as the
    // end of the start.
    void Quit(u8 code) override { quits.push_back(code); }

    std::vector<std::string> alerts;
    // Given to the alerts in turn; 0 (the first button) once they run out.
    std::vector<int> answers;
    std::vector<int> quits;
};

// The bar's maximum and value when a step began, written "value/maximum".
std::string StartModeBar(const StartMode& mode)
{
    // The casts cut off fractions, so the text holds whole steps such as "1/4".
    return std::to_string(static_cast<int>(mode.GetBarValue())) + "/" +
           std::to_string(static_cast<int>(mode.GetBarMaximum()));
}

// An asset folder, a user data folder and the start mode over a window without screen: the
// steps, the progress and what lands in the user's folder.
class StartModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterStorageFactories();
        for (const char* name : {"support", "assets"})
            std::filesystem::create_directories(root.NativePath(name));
        support = root.Get()->OpenDirectory(String("support"), false);
        assets = root.Get()->OpenDirectory(String("assets"), false);
        // Remembered before it is replaced, because the provider belongs to the whole process and
        // TearDown has to put it back.
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        // Installed before the application is built and again after it, so the test folders are in
        // force during construction and also afterwards, whatever provider the construction leaves
        // behind.
        InstallFolders();
        application = Make<StartModeTestApplication>(&startup);
        InstallFolders();
        manager->Initialize();
    }

    void TearDown() override
    {
        // The mode goes first because it was built on the manager, then the manager, then the
        // application. The folders stay answerable until all three are done.
        mode = nullptr;
        manager->Shutdown();
        application = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    void InstallFolders()
    {
        // The lambda holds its own references, so both folders stay open as long as the provider
        // is installed. Id 2 is the user's side, id 9 the shipped side, and other ids get null.
        Platform::Get().SetSpecialDirectoryProvider(
            [supportFolder = support, assetFolder = assets](u32 id, bool) {
                if (id == 2)
                    return supportFolder;
                return id == 9 ? assetFolder : RefPointer<Directory>();
            });
    }

    static void SetPreference(const char* key, const char* value)
    {
        PreferencesStore::Get()->SetPreference(String(key), String(value));
    }

    // The last folder in this path must equal the name given to the application's constructor, or
    // the checks would look in the wrong place.
    std::string UserData(const std::string& name) const
    {
        return root.NativePath("support/VARO Company/Kivmaker Test/" + name);
    }

    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the function returns. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string DatabaseInfo(const char* version)
    {
        return std::string("<?xml version=\"1.0\"?><Info><Bricks version=\"") + version + "\"/></Info>";
    }

    // The shipped database as a folder "db" of the asset folder.
    void ShipDatabaseFolder(const char* version)
    {
        WriteFile(root.NativePath("assets/db/info.xml"), DatabaseInfo(version));
        WriteFile(root.NativePath("assets/db/Primitives/3001.xml"), "<Primitive/>");
        WriteFile(root.NativePath("assets/db/Primitives/3003.xml"), "<Primitive/>");
    }

    // The shipped database as the archive "db.zok" of the asset folder.
    void ShipDatabaseArchive(const char* version)
    {
        // Built in a folder outside the assets, so the archive is all that is shipped and no loose
        // files lie beside it.
        WriteFile(root.NativePath("packed/info.xml"), DatabaseInfo(version));
        RefPointer<Directory> packed = root.Get()->OpenDirectory(String("packed"), false);
        ZokkArchiveBuilder builder;
        // A failed assertion leaves only this helper, not the test that called it. The test would
        // go on without an archive.
        ASSERT_TRUE(builder.AddTree(packed.Get()));
        RefPointer<File> archive = assets->OpenFile(String("db.zok"), ModeWrite, true, nullptr);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(builder.Write(archive.Get()));
    }

    void InstallDatabaseFolder(const char* version)
    {
        // Writes the version file and nothing else. A primitive found in the installed folder
        // later can therefore only come from a copy of the shipped one.
        WriteFile(UserData("db/info.xml"), DatabaseInfo(version));
    }

    void ShipPalettes()
    {
        WriteFile(root.NativePath("assets/Palettes/KIV/Basic.paxml"), "<Bag/>");
        WriteFile(root.NativePath("assets/Palettes/Quorvik/Set.paxml"), "<Bag/>");
    }

    // Enters a new start mode and ticks until it ends its run loop; the bar at each step's start.
    std::vector<std::string> RunStart()
    {
        // The online steps have to be set before Enter, where the start begins. They are null
        // unless a test supplied them.
        mode = new StartMode(manager.Get(), window.Get());
        mode->SetOnlineSteps(onlineSteps);
        // The qualified name calls Mode's own version directly, even where StartMode has one of
        // its own.
        EXPECT_TRUE(mode->Mode::Initialize(manager->GetBackground(), nullptr));
        mode->Enter();
        std::vector<std::string> bars;
        u32 lastStep = 0;
        RefPointer<Updater> main = MainUpdater::Get();
        // Ends at the first recorded quit. If none comes, 20000 ticks with pauses of 50
        // microseconds make a limit of at least one second, and the caller's check of the quits
        // then fails.
        for (int tick = 0; tick < 20000 && application->quits.empty(); ++tick)
        {
            manager->Update();
            main->Update();
            // Records the bar once per step, when the pending step differs from the last one seen.
            // A step that begins and ends between two looks leaves no entry.
            if (mode->GetPendingStep() != StartMode::StepNone && mode->GetPendingStep() != lastStep)
            {
                lastStep = mode->GetPendingStep();
                bars.push_back(StartModeBar(*mode));
            }
            // The pause stretches the tick limit over real time, so that work running beside the
            // ticks can finish.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return bars;
    }

    // Set before RunStart: the start mode gets these steps.
    RefPointer<StartModeOnlineSteps> onlineSteps;
    // Declared before the folders opened in it, so their references are dropped before the
    // temporary folder is destroyed.
    VARO::TemporaryFolder root;
    RefPointer<Directory> support;
    RefPointer<Directory> assets;
    Platform::SpecialDirectoryProvider previousProvider;
    // The application gets this object's address. Being declared earlier, it outlives the
    // application.
    Testing::PreferencesStoreStartup startup;
    RefPointer<StartModeTestApplication> application;
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    RefPointer<StartMode> mode;
};

TEST_F(StartModeTest, AFirstStartInstallsTheArchiveAndRestoresThePalettesOffline)
{
    ShipDatabaseArchive("2.0.0.0");
    ShipPalettes();
    const std::vector<std::string> bars = RunStart();

    // Bricks, palettes, palette restore, launch.
    EXPECT_EQ(bars, (std::vector<std::string>{"0/6", "1/4", "2/4", "4/4"}));
    // The code is 1 for a completed start and for an aborted one alike, so only IsAborted tells
    // the two apart.
    EXPECT_EQ(application->quits, std::vector<int>{1});
    EXPECT_FALSE(mode->IsAborted());
    EXPECT_TRUE(application->alerts.empty()) << (application->alerts.empty() ? "" : application->alerts[0]);
    EXPECT_FALSE(application->IsOnline());

    // The archive is copied as one file, writable by its owner, and reads as installed.
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("db.zok")));
    // The archive must not be unpacked here, so no folder may appear beside it.
    EXPECT_FALSE(std::filesystem::exists(UserData("db")));
    const auto permissions = std::filesystem::status(UserData("db.zok")).permissions();
    EXPECT_NE(permissions & std::filesystem::perms::owner_write, std::filesystem::perms::none);
    EXPECT_EQ(mode->GetInstalledBrickVersion(), (Version{2, 0, 0, 0}));

    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("Palettes/KIV/Basic.paxml")));
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("Palettes/Quorvik/Set.paxml")));
}

TEST_F(StartModeTest, InstallsOnlyADatabaseNewerThanTheInstalledOne)
{
    struct Case
    {
        const char* shipped;
        const char* installed;
        bool copied;
    };
    const Case cases[] = {
        {"2.0.0.0", nullptr, true},    {"2.0.0.0", "1.9.9.9", true}, {"2.0.0.0", "2.0.0.0", false},
        {"2.0.0.0", "2.0.1.0", false}, {nullptr, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.shipped ? c.shipped : "none") + " over " +
                     (c.installed ? c.installed : "none"));
        std::filesystem::remove_all(root.NativePath("assets/db"));
        std::filesystem::remove_all(UserData("db"));
        // A quit left over from the round before would end RunStart before its first tick.
        application->quits.clear();
        if (c.shipped)
            ShipDatabaseFolder(c.shipped);
        if (c.installed)
            InstallDatabaseFolder(c.installed);
        SetPreference("UnpackBricks", "yes");
        ShipPalettes();
        RunStart();
        // This file is part of the shipped folder only, so its presence shows that a copy took
        // place.
        EXPECT_EQ(std::filesystem::exists(UserData("db/Primitives/3001.xml")), c.copied);
        EXPECT_EQ(application->quits, std::vector<int>{1});
        EXPECT_FALSE(mode->IsAborted()) << (application->alerts.empty() ? "" : application->alerts.back());
        mode = nullptr;
    }
}

TEST_F(StartModeTest, AStartRemovesTheStagedCopyOfABrickUpdateThatNeverEnded)
{
    ShipDatabaseArchive("2.0.0.0");
    ShipPalettes();
    WriteFile(UserData("db-update.zok"), "half a database");
    WriteFile(UserData("db-update/info.xml"), DatabaseInfo("2.1.0.0"));
    RunStart();
    EXPECT_FALSE(std::filesystem::exists(UserData("db-update.zok")));
    EXPECT_FALSE(std::filesystem::exists(UserData("db-update")));
    EXPECT_EQ(mode->GetInstalledBrickVersion(), (Version{2, 0, 0, 0}));
    EXPECT_FALSE(mode->IsAborted());
}

TEST_F(StartModeTest, UnpackingCopiesTheShippedFolderFileByFile)
{
    ShipDatabaseFolder("3.0.0.0");
    SetPreference("UnpackBricks", "1");
    // One file of the user's own is enough for the palettes folder to count as filled. The restore
    // step then drops out and the maximum falls from 4 to 3.
    WriteFile(UserData("Palettes/Mine.paxml"), "<Bag/>");
    const std::vector<std::string> bars = RunStart();

    // A palettes folder with content is left alone: bricks, palettes, launch.
    EXPECT_EQ(bars, (std::vector<std::string>{"0/6", "1/4", "3/3"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("db/info.xml")));
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("db/Primitives/3003.xml")));
    EXPECT_EQ(mode->GetInstalledBrickVersion(), (Version{3, 0, 0, 0}));
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("Palettes/Mine.paxml")));
}

// The shipped templates reach the user data folder on the first start, a folder per brand; once
// there, the folder is the user's: what the user deleted is not brought back.
TEST_F(StartModeTest, TheTemplatesAreInstalledOnceBesideThePalettes)
{
    ShipPalettes();
    WriteFile(root.NativePath("assets/LibraryGroups/KIV/house.qbzml"), "<QBZML/>");
    WriteFile(root.NativePath("assets/LibraryGroups/Quorvik/car.qbzml"), "<QBZML/>");
    RunStart();
    EXPECT_FALSE(mode->IsAborted());
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("LibraryGroups/KIV/house.qbzml")));
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("LibraryGroups/Quorvik/car.qbzml")));
    const auto permissions = std::filesystem::status(UserData("LibraryGroups/KIV/house.qbzml")).permissions();
    EXPECT_NE(permissions & std::filesystem::perms::owner_write, std::filesystem::perms::none);

    // Removes one of two templates between the starts. The second start must neither bring it back
    // nor touch the one that is left.
    std::filesystem::remove(UserData("LibraryGroups/KIV/house.qbzml"));
    mode = nullptr;
    application->quits.clear();
    RunStart();
    EXPECT_FALSE(mode->IsAborted());
    EXPECT_FALSE(std::filesystem::exists(UserData("LibraryGroups/KIV/house.qbzml")));
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("LibraryGroups/Quorvik/car.qbzml")));
}

TEST_F(StartModeTest, AFailedCopyAlertsAndAbortsTheStart)
{
    ShipDatabaseFolder("3.0.0.0");
    SetPreference("UnpackBricks", "1");
    // A file where the database folder must go.
    WriteFile(UserData("db"), "in the way");
    RunStart();
    EXPECT_EQ(application->alerts, std::vector<std::string>{"??INSTALLAPPBRICKSFAILED??"});
    EXPECT_TRUE(mode->IsAborted());
    // An aborted start still quits, so the run loop ends as after a successful one.
    EXPECT_EQ(application->quits, std::vector<int>{1});
}

TEST_F(StartModeTest, WithoutAPalettesFolderTheStartAborts)
{
    SetPreference("userPalettesDirName", "");
    RunStart();
    EXPECT_EQ(application->alerts, std::vector<std::string>{"??SETUPERRORGENERIC??"});
    EXPECT_TRUE(mode->IsAborted());
}

TEST_F(StartModeTest, NothingIsSentUnlessTheUserOptedIn)
{
    struct Case
    {
        const char* value;
        bool online;
    };
    // Only "1" turns the connection on. A missing value, "0" and a word that is no clear yes all
    // stay offline.
    for (const Case& c : {Case{nullptr, false}, Case{"0", false}, Case{"maybe", false}, Case{"1", true}})
    {
        SCOPED_TRACE(c.value ? c.value : "missing");
        if (c.value)
            SetPreference("DoServerCall", c.value);
        else
            PreferencesStore::Get()->RemovePreference(String("DoServerCall"));
        RefPointer<StartMode> entered = Make<StartMode>(manager.Get(), window.Get());
        // Entering alone settles the question, so no tick is needed before the check.
        entered->Enter();
        EXPECT_EQ(application->IsOnline(), c.online);
    }
}

TEST(CopyFilesPGThreadTest, AnEmptyFolderCopiesAtOnceAndLeavesTheTargetMade)
{
    VARO::TemporaryFolder root;
    std::filesystem::create_directories(root.NativePath("assets/Empty"));
    std::filesystem::create_directories(root.NativePath("target"));
    RefPointer<Directory> assets = root.Get()->OpenDirectory(String("assets"), false);
    // Id 9 is the folder the copier reads from, while the target is handed to it directly.
    const Testing::SpecialFolderScope folders(
        [assets](u32 id, bool) { return id == 9 ? assets : RefPointer<Directory>(); });
    RefPointer<Directory> target = root.Get()->OpenDirectory(String("target"), false);
    CopyFilesPGThread empty(String("Empty"), target.Get());
    // Run is called directly, so its result is known at once. An empty source counts as success
    // and still makes the target folder, whereas a missing source fails.
    EXPECT_TRUE(empty.Run());
    EXPECT_TRUE(std::filesystem::is_directory(root.NativePath("target/Empty")));
    CopyFilesPGThread missing(String("Missing"), target.Get());
    EXPECT_FALSE(missing.Run());
}

} // namespace
} // namespace VARO

namespace VARO {
namespace {

using namespace Testing;

// The web service's steps as a script: each answers at once, as the service would later.
class ScriptedOnlineSteps : public StartModeOnlineSteps
{
public:
    // Fails as often as initializeFailures says and then reports progress and the offered version.
    // Each report reaches the mode while this call is still running.
    void CallInitialize(StartMode* mode) override
    {
        ++initializeCalls;
        if (initializeFailures > 0)
        {
            // Lowered before the mode is told, because the mode may ask again from inside that
            // call. With one failure set, the retry then succeeds instead of failing once more.
            --initializeFailures;
            mode->OnInitializeFailed();
            return;
        }
        mode->OnInitializeProgress(1, 2);
        mode->OnInitializeSucceeded(offered);
    }
    String GetApplicationPageURL() override { return String(pageURL.c_str()); }
    void DownloadBrickVersion(StartMode* mode) override
    {
        steps.push_back("brick version");
        // Each successful step first completes itself and then schedules its follower: the brick
        // version leads to the bricks, the bricks to the palettes and the palettes to the launch.
        mode->CompleteStep();
        mode->ScheduleBricksDownload();
    }
    void DownloadBricks(StartMode* mode, Directory*) override
    {
        steps.push_back("bricks");
        // A failed download neither completes its step nor schedules another one. What comes next
        // is left to the mode and the user's answer.
        if (bricksFail)
            return mode->OnBricksDownloadFailed();
        mode->CompleteStep();
        mode->SchedulePalettesDownload();
    }
    PaletteNames GetOfferedCollections() override { return collections; }
    void DownloadPalettes(StartMode* mode, Directory*, const PaletteNames& fetch) override
    {
        steps.push_back("palettes");
        // Notes the names the mode asked for, which need not be all the offered ones.
        for (const PaletteName& each : fetch)
            fetched.push_back(ToStd(each.name));
        if (palettesFail)
            return mode->OnPalettesDownloadFailed();
        mode->CompleteStep();
        mode->ScheduleLaunch();
    }
    void Abandon() override { ++abandoned; }

    Version offered{1, 0, 0, 0};
    std::string pageURL = "https://service.test/download";
    int initializeFailures = 0;
    bool bricksFail = false;
    bool palettesFail = false;
    int initializeCalls = 0;
    int abandoned = 0;
    PaletteNames collections;
    std::vector<std::string> steps;
    std::vector<std::string> fetched;
};

// Records what would have been handed to the browser.
class RecordingOpener : public DesktopOpener
{
public:
    // Registers itself for the whole process and takes itself out again on destruction, so only
    // one recorder can be in use at a time.
    RecordingOpener() { DesktopServices::SetOpener(this); }
    ~RecordingOpener() override { DesktopServices::SetOpener(nullptr); }
    bool Open(const String& url) override
    {
        opened.push_back(ToStd(url));
        return true;
    }
    std::vector<std::string> opened;
};

class StartModeOnlineTest : public StartModeTest
{
protected:
    void SetUp() override
    {
        // Comes first, because the preferences and the application used below exist only after the
        // base set-up.
        StartModeTest::SetUp();
        scripted = Make<ScriptedOnlineSteps>();
        // Both pointers share one object, so a test can still change the script after the mode has
        // received it.
        onlineSteps = scripted;
        SetPreference("DoServerCall", "1");
        SetPreference("initialiseFabrikorURL", "https://service.test/initialise");
        application->SetVersionText(String("3.1.2.7"));
        ShipDatabaseArchive("2.0.0.0");
        ShipPalettes();
    }

    RefPointer<ScriptedOnlineSteps> scripted;
    RecordingOpener opener;
};

TEST_F(StartModeOnlineTest, AnOnlineStartRunsEveryStepOnOneBar)
{
    scripted->collections.Insert(PaletteName{String("Basic"), Version{1, 0, 0, 0}});
    const std::vector<std::string> bars = RunStart();
    // Patch check, bricks install, brick list, bricks, palettes, launch; the initialise
    // call began at 0/8 before the first tick.
    EXPECT_EQ(bars, (std::vector<std::string>{"1/8", "2/8", "3/8", "4/8", "5/8", "7/7"}));
    // The three downloads must run in this order, each once, since every step schedules the next.
    EXPECT_EQ(scripted->steps, (std::vector<std::string>{"brick version", "bricks", "palettes"}));
    EXPECT_TRUE(application->alerts.empty()) << (application->alerts.empty() ? "" : application->alerts[0]);
    EXPECT_TRUE(application->IsOnline());
    EXPECT_FALSE(mode->IsAborted());
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(StartModeOnlineTest, WithoutAServiceAddressTheStartGoesOfflineSilently)
{
    SetPreference("initialiseFabrikorURL", "");
    const std::vector<std::string> bars = RunStart();
    EXPECT_EQ(scripted->initializeCalls, 0);
    // The first bar is that of an offline start, 0/6 instead of the 1/8 seen online, because the
    // initialise call never became a step.
    EXPECT_EQ(bars.front(), "0/6");
    EXPECT_TRUE(application->alerts.empty());
    EXPECT_FALSE(application->IsOnline());
    EXPECT_TRUE(scripted->steps.empty());
}

TEST_F(StartModeOnlineTest, AFailedInitialiseCallAsksAndFollowsTheAnswer)
{
    struct Case
    {
        const char* name;
        std::vector<int> answers;
        int calls;
        bool aborted;
        bool online;
    };
    // Answer 0 goes on offline after one call, 1 quits and 2 calls again. Quitting leaves the
    // online state as it was, so the second case still expects it to be on.
    const Case cases[] = {
        {"OK goes on offline", {0}, 1, false, false},
        {"Cancel quits", {1}, 1, true, true},
        {"Try Again calls once more", {2}, 2, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        application->quits.clear();
        application->alerts.clear();
        application->answers = c.answers;
        scripted->initializeCalls = 0;
        // A single failure, so in the "Try Again" case the second call succeeds and the start
        // stays online.
        scripted->initializeFailures = 1;
        scripted->steps.clear();
        const std::vector<std::string> bars = RunStart();
        EXPECT_EQ(application->alerts.front(), "??INITIALIZEFABRIKORFAILED??");
        EXPECT_EQ(scripted->initializeCalls, c.calls);
        EXPECT_EQ(mode->IsAborted(), c.aborted);
        EXPECT_EQ(application->IsOnline(), c.online);
        // A retry keeps the step it began: the patch check still comes second.
        if (c.calls == 2)
        {
            EXPECT_EQ(bars.front(), "1/8");
        }
    }
}

TEST_F(StartModeOnlineTest, AnOfferedApplicationOnlyOpensItsPage)
{
    struct Case
    {
        const char* name;
        Version offered;
        const char* force;
        std::vector<int> answers;
        std::string page;
        std::vector<std::string> alerts;
        std::vector<std::string> opened;
        bool online;
        bool aborted;
    };
    const std::string page = "https://service.test/download";
    const Case cases[] = {
        {"same version, the fourth part ignored", {3, 1, 2, 0}, "0", {}, page, {}, {}, true, false},
        {"newer, No goes on offline", {3, 1, 3, 0}, "0", {1}, page, {"??DOPATCH??"}, {}, false, false},
        {"newer, Yes opens the page", {3, 1, 3, 0}, "0", {0}, page, {"??DOPATCH??"}, {page}, false, false},
        {"forced opens without asking", {1, 0, 0, 0}, "1", {}, page, {}, {page}, false, false},
        {"no page: Yes goes on offline", {4, 0, 0, 0}, "0", {0, 0}, "", {"??DOPATCH??", "??PATCHFAILED??"}, {},
         false, false},
        {"no page: No quits", {4, 0, 0, 0}, "0", {0, 1}, "", {"??DOPATCH??", "??PATCHFAILED??"}, {}, true, true},
        {"an http page: Yes asks again", {4, 0, 0, 0}, "0", {0, 0}, "http://service.test/download",
         {"??DOPATCH??", "??PATCHFAILED??"}, {}, false, false},
        {"an http page, forced", {4, 0, 0, 0}, "1", {0}, "HTTP://service.test/download", {"??PATCHFAILED??"}, {},
         false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture lives through all the cases, so alerts, quits, opened pages and steps are
        // emptied before each start.
        application->quits.clear();
        application->alerts.clear();
        opener.opened.clear();
        application->answers = c.answers;
        scripted->offered = c.offered;
        scripted->pageURL = c.page;
        scripted->steps.clear();
        SetPreference("ForcePatching", c.force);
        RunStart();
        EXPECT_EQ(application->alerts, c.alerts);
        EXPECT_EQ(opener.opened, c.opened);
        EXPECT_EQ(application->IsOnline(), c.online);
        EXPECT_EQ(mode->IsAborted(), c.aborted);
        // A forced update is tried on one start only.
        EXPECT_FALSE(PreferencesStore::Get()->GetPreferenceAsBool(String("ForcePatching"), true));
        if (!c.online && !c.aborted)
        {
            EXPECT_TRUE(scripted->steps.empty()) << "offline, nothing more is downloaded";
        }
    }
}

TEST_F(StartModeOnlineTest, AFailedDownloadAsksWhetherToGoOnOffline)
{
    struct Case
    {
        const char* name;
        bool bricks;
        int answer;
        const char* alert;
        bool aborted;
    };
    // Answer 0 goes on offline and 1 quits, for both kinds of download. The two failures differ in
    // their alert and in how far the start had come.
    const Case cases[] = {
        {"bricks, Yes", true, 0, "??BRICKSDOWNLOADFAILED??", false},
        {"bricks, No", true, 1, "??BRICKSDOWNLOADFAILED??", true},
        {"palettes, Yes", false, 0, "??PALETTEDOWNLOADFAILED??", false},
        {"palettes, No", false, 1, "??PALETTEDOWNLOADFAILED??", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        application->quits.clear();
        application->alerts.clear();
        application->answers = {c.answer};
        // Exactly one download fails per round. In the palette cases the bricks have to succeed
        // first, or the palette step would never be scheduled.
        scripted->bricksFail = c.bricks;
        scripted->palettesFail = !c.bricks;
        scripted->collections.Clear();
        scripted->collections.Insert(PaletteName{String("Basic"), Version{1, 0, 0, 0}});
        RunStart();
        EXPECT_EQ(application->alerts, std::vector<std::string>{c.alert});
        EXPECT_EQ(mode->IsAborted(), c.aborted);
        EXPECT_EQ(application->IsOnline(), c.aborted) << "going on is offline; quitting leaves it";
        // Going on after a failed palette download restores the shipped ones.
        if (!c.bricks && !c.aborted)
        {
            EXPECT_TRUE(std::filesystem::is_regular_file(UserData("Palettes/KIV/Basic.paxml")));
        }
    }
}

// The user palettes folder against what is recorded as installed and what is offered.
TEST(PaletteFolderReconcilerTest, KeepsOnlyRecordedArchivesOfferedInTheSameVersion)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> files;
        const char* recorded;
        std::vector<std::pair<std::string, Version>> offered;
        std::vector<std::string> kept;
        std::vector<std::string> fetched;
    };
    // The record lists "name|version" pairs separated by commas, and "1.0" matches 1.0.0.0. In the
    // fourth case Basic stays, stray.txt goes because it is not recorded, Old.zok goes because it
    // is not offered, and the subfolder goes too. A newer offer removes the old archive and asks
    // for the new one, and a name that would lead out of the folder is never fetched.
    const Case cases[] = {
        {"same version kept", {"Basic.zok"}, "Basic|1.0", {{"Basic", {1, 0, 0, 0}}}, {"Basic.zok"}, {}},
        {"newer replaced", {"Basic.zok"}, "Basic|1.0", {{"Basic", {1, 1, 0, 0}}}, {}, {"Basic"}},
        {"missing fetched", {}, "Basic|1.0", {{"Basic", {1, 0, 0, 0}}}, {}, {"Basic"}},
        {"other entries removed", {"Basic.zok", "stray.txt", "Old.zok", "folder/x.paxml"}, "Basic|1.0,Old|1.0",
         {{"Basic", {1, 0, 0, 0}}}, {"Basic.zok"}, {}},
        {"names without case", {"BASIC.ZOK"}, "basic|1.0", {{"Basic", {1, 0, 0, 0}}}, {"BASIC.ZOK"}, {}},
        {"nothing offered", {"Basic.zok", "stray.txt"}, "Basic|1.0", {}, {}, {}},
        {"unsafe names skipped", {}, "", {{"../escape", {1, 0, 0, 0}}, {"Fine", {1, 0, 0, 0}}}, {}, {"Fine"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RegisterStorageFactories();
        // A new folder for each case, so nothing has to be cleaned up between them.
        VARO::TemporaryFolder root;
        for (const std::string& file : c.files)
        {
            std::filesystem::create_directories(std::filesystem::path(root.NativePath("Palettes/" + file)).parent_path());
            // The files hold a single letter and are no real archives, so the result has to follow
            // from names and the record alone.
            std::ofstream(root.NativePath("Palettes/" + file)) << "x";
        }
        // Needed for the cases without files, where no write has made the folder and opening it
        // would fail.
        std::filesystem::create_directories(root.NativePath("Palettes"));
        RefPointer<Directory> folder = root.Get()->OpenDirectory(String("Palettes"), false);
        ASSERT_TRUE(folder);
        PaletteNames offered;
        for (const auto& [name, version] : c.offered)
            offered.Insert(PaletteName{String(name.c_str()), version});
        const PaletteNames fetch = PaletteFolderReconciler::Reconcile(folder.Get(), offered, String(c.recorded));
        std::vector<std::string> kept;
        // Looks at the top level only, which is enough: a subfolder that was kept would show up
        // under its own name.
        for (const auto& entry : std::filesystem::directory_iterator(root.NativePath("Palettes")))
            kept.push_back(entry.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted before comparing. The
        // fetched names below need no sorting, as no case expects more than one.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept);
        std::vector<std::string> fetched;
        for (const PaletteName& each : fetch)
            fetched.push_back(ToStd(each.name));
        EXPECT_EQ(fetched, c.fetched);
    }
}

} // namespace
} // namespace VARO
