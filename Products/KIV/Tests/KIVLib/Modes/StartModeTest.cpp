#include "KIVLib/Modes/StartMode.h"

#include "../Application/PreferencesStoreStartup.h"
#include "Base/MainUpdater.h"
#include "Base/Platform.h"
#include "KIVLib/Core/DefaultPreferences.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Core/PreferencesStore.h"
#include "KIVLib/Modes/CopyFilesPGThread.h"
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

    int MessageBox(u32, const String& message, const String*, const String*, const String*,
                   const String*) override
    {
        alerts.push_back(ToStd(message));
        return 0;
    }
    void Quit(u8 code) override { quits.push_back(code); }

    std::vector<std::string> alerts;
    std::vector<int> quits;
};

// The bar's maximum and value when a step began, written "value/maximum".
std::string StartModeBar(const StartMode& mode)
{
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
        previousProvider = Platform::Get().GetSpecialDirectoryProvider();
        InstallFolders();
        application = Make<StartModeTestApplication>(&startup);
        InstallFolders();
        manager->Initialize();
    }

    void TearDown() override
    {
        mode = nullptr;
        manager->Shutdown();
        application = nullptr;
        Platform::Get().SetSpecialDirectoryProvider(previousProvider);
    }

    void InstallFolders()
    {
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

    std::string UserData(const std::string& name) const
    {
        return root.NativePath("support/VARO Company/Kivmaker Test/" + name);
    }

    static void WriteFile(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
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
        WriteFile(root.NativePath("packed/info.xml"), DatabaseInfo(version));
        RefPointer<Directory> packed = root.Get()->OpenDirectory(String("packed"), false);
        ZokkArchiveBuilder builder;
        ASSERT_TRUE(builder.AddTree(packed.Get()));
        RefPointer<File> archive = assets->OpenFile(String("db.zok"), ModeWrite, true, nullptr);
        ASSERT_TRUE(archive);
        ASSERT_TRUE(builder.Write(archive.Get()));
    }

    void InstallDatabaseFolder(const char* version)
    {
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
        mode = new StartMode(manager.Get(), window.Get());
        EXPECT_TRUE(mode->Mode::Initialize(manager->GetBackground(), nullptr));
        mode->Enter();
        std::vector<std::string> bars;
        u32 lastStep = 0;
        RefPointer<Updater> main = MainUpdater::Get();
        for (int tick = 0; tick < 20000 && application->quits.empty(); ++tick)
        {
            manager->Update();
            main->Update();
            if (mode->GetPendingStep() != StartMode::StepNone && mode->GetPendingStep() != lastStep)
            {
                lastStep = mode->GetPendingStep();
                bars.push_back(StartModeBar(*mode));
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return bars;
    }

    VARO::TemporaryFolder root;
    RefPointer<Directory> support;
    RefPointer<Directory> assets;
    Platform::SpecialDirectoryProvider previousProvider;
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
    EXPECT_EQ(application->quits, std::vector<int>{1});
    EXPECT_FALSE(mode->IsAborted());
    EXPECT_TRUE(application->alerts.empty()) << (application->alerts.empty() ? "" : application->alerts[0]);
    EXPECT_FALSE(application->IsOnline());

    // The archive is copied as one file, writable by its owner, and reads as installed.
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("db.zok")));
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
        application->quits.clear();
        if (c.shipped)
            ShipDatabaseFolder(c.shipped);
        if (c.installed)
            InstallDatabaseFolder(c.installed);
        SetPreference("UnpackBricks", "yes");
        ShipPalettes();
        RunStart();
        EXPECT_EQ(std::filesystem::exists(UserData("db/Primitives/3001.xml")), c.copied);
        EXPECT_EQ(application->quits, std::vector<int>{1});
        EXPECT_FALSE(mode->IsAborted()) << (application->alerts.empty() ? "" : application->alerts.back());
        mode = nullptr;
    }
}

TEST_F(StartModeTest, UnpackingCopiesTheShippedFolderFileByFile)
{
    ShipDatabaseFolder("3.0.0.0");
    SetPreference("UnpackBricks", "1");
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
    WriteFile(root.NativePath("assets/LibraryGroups/KIV/house.qbzml"), "<LXFML/>");
    WriteFile(root.NativePath("assets/LibraryGroups/Quorvik/car.qbzml"), "<LXFML/>");
    RunStart();
    EXPECT_FALSE(mode->IsAborted());
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("LibraryGroups/KIV/house.qbzml")));
    EXPECT_TRUE(std::filesystem::is_regular_file(UserData("LibraryGroups/Quorvik/car.qbzml")));
    const auto permissions = std::filesystem::status(UserData("LibraryGroups/KIV/house.qbzml")).permissions();
    EXPECT_NE(permissions & std::filesystem::perms::owner_write, std::filesystem::perms::none);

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
    for (const Case& c : {Case{nullptr, false}, Case{"0", false}, Case{"maybe", false}, Case{"1", true}})
    {
        SCOPED_TRACE(c.value ? c.value : "missing");
        if (c.value)
            SetPreference("DoServerCall", c.value);
        else
            PreferencesStore::Get()->RemovePreference(String("DoServerCall"));
        RefPointer<StartMode> entered = Make<StartMode>(manager.Get(), window.Get());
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
    const Testing::SpecialFolderScope folders(
        [assets](u32 id, bool) { return id == 9 ? assets : RefPointer<Directory>(); });
    RefPointer<Directory> target = root.Get()->OpenDirectory(String("target"), false);
    CopyFilesPGThread empty(String("Empty"), target.Get());
    EXPECT_TRUE(empty.Run());
    EXPECT_TRUE(std::filesystem::is_directory(root.NativePath("target/Empty")));
    CopyFilesPGThread missing(String("Missing"), target.Get());
    EXPECT_FALSE(missing.Run());
}

} // namespace
} // namespace VARO
