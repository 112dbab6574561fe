#include "Support/TemporaryFolder.h"

#include "ScriptedProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The start-up of the built program, run to its end: its failures (each exits 3 with its
// report, which the test hooks send to stderr) and what it keeps in the user's preferences.

namespace VARO {
namespace {

namespace fs = std::filesystem;

constexpr int kRunTimeoutMs = 120000;

using StartupRun = Testing::ProgramRun;

class KivmakerStartupGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsCreated()); }

    // Runs the program with its own home and the given asset folder until it ends.
    StartupRun Run(const QStringList& arguments, const std::string& assets = KIVMAKER_ASSETS)
    {
        return Testing::RunProgramUntil(home.Native(), assets, arguments, [] { return false; }, kRunTimeoutMs);
    }

    std::string UserData() const { return Testing::UserDataUnder(home.Native()); }

    // The shipped brick library, in place as the start screen would have put it.
    void InstallLibrary() { Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS); }

    std::string ReadPreferences() const
    {
        std::ifstream file(UserData() + "/preferences.ini");
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The value of the key in the user's preferences, or empty.
    std::string Preference(const std::string& key) const
    {
        const std::string text = ReadPreferences();
        const std::size_t at = text.find(key + "=");
        if (at == std::string::npos)
            return std::string();
        const std::size_t start = at + key.size() + 1;
        const std::size_t end = text.find_first_of("\r\n", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    // The shipped asset folder with its own "Scripts/KIV.xml": every other entry is linked.
    std::string AssetsWithInterfaceFile(const std::string& content)
    {
        const fs::path assets = home.Child("assets");
        Testing::CopyAssetsWithOwnScripts(KIVMAKER_ASSETS, assets);
        std::ofstream(assets / "Scripts" / "KIV.xml") << content;
        return assets.string();
    }

    // The shipped interface with a test's own "editMode" after it; its report file is
    // EditModeReport().
    std::string AssetsWithEditMode(const std::string& script)
    {
        const std::string assets = AssetsWithInterfaceFile("<KIVScripts>\n"
                                                           "<Include file=\"ErrorReporter.lua\"/>\n"
                                                           "<Include file=\"Access.lua\"/>\n"
                                                           "<Include file=\"Panels.lua\"/>\n"
                                                           "<Include file=\"Fonts.xml\"/>\n"
                                                           "<Include file=\"Toolbar.xml\"/>\n"
                                                           "<Include file=\"Menu.xml\"/>\n"
                                                           "<Include file=\"KIV.lua\"/>\n"
                                                           "<Include file=\"EditModeTest.lua\"/>\n"
                                                           "</KIVScripts>\n");
        std::ofstream(fs::path(assets) / "Scripts" / "EditModeTest.lua")
            << "local report = io.open('" << EditModeReport() << "', 'w')\n"
            << "function Say(text) report:write(text, '\\n') report:flush() end\n"
            << "viewMode = {}\nfunction viewMode:Create() return true end\n"
            << "bgAutomaticMode = {}\nfunction bgAutomaticMode:Create() return true end\n"
            << script;
        return assets;
    }

    std::string EditModeReport() const { return home.Child("editmode-report.txt"); }

    // Every trace log of the user data folder, one after another.
    std::string ReadTraceLogs() const
    {
        std::string text;
        if (!fs::is_directory(UserData() + "/Logs"))
            return text;
        for (const fs::directory_entry& entry : fs::directory_iterator(UserData() + "/Logs"))
        {
            std::ifstream file(entry.path());
            text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return text;
    }

    std::string ReadEditModeReport() const
    {
        std::ifstream file(EditModeReport());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // Runs the program until its report holds "entered", then asks it to quit as a
    // termination request does; a run that ends on its own ends the wait.
    StartupRun RunUntilEntered(const std::string& assets)
    {
        return Testing::RunProgramUntil(
            home.Native(), assets, {"-DoStartupChecks", "0"},
            [this] { return ReadEditModeReport().find("entered") != std::string::npos; }, kRunTimeoutMs);
    }

    Testing::TemporaryFolder home{"kivmaker-startup"};
};

// The edit mode's scripts find every table entry when their Create runs, and
// the program enters the edit mode before the window shows its first frame.
constexpr const char* kEditModeChecks = R"lua(
local expected = {
    tools = {"noneTool", "clickStickTool", "singleSelectionTool", "multipleSelectionTool",
             "connectedSelectionTool", "sameColorSelectionTool", "sameShapeSelectionTool",
             "sameColorAndShapeSelectionTool", "hingeTool", "hingeAlignTool", "stringPullTool", "clickPullTool",
             "cloneTool", "colorPickerTool", "paintBucketTool",
             "deleteTool", "materialTool", "decorationTool", "hideTool", "moveTool", "materialItemControl"},
    ["controls.editMode"] = {"materialGridControl", "filterControlBox", "templatePaletteControl",
                             "groupTreeViewControl", "recentModelsControl", "infoControlContainer", "infoControl"},
    ["commands.editMode"] = {"new", "open", "import", "export", "save", "saveAs", "undo", "redo", "cut",
                             "copy", "paste", "delete", "selectAll", "groupBricks", "groupToLibrary",
                             "selectActiveSelectionTool", "selectNextSelectionTool", "singleSelectionTool",
                             "multipleSelectionTool", "connectedSelectionTool", "sameColorSelectionTool",
                             "sameShapeSelectionTool", "sameColorAndShapeSelectionTool", "cloneTool", "hingeTool",
                             "hingeAlignTool", "clickPullTool", "materialTool", "hideTool", "moveTool", "deleteTool",
                             "setkivBrand", "setQuorvikBrand", "setBrontelBrand", "animateShowHidePalette",
                             "collapseMaingroupsCommand", "expandMaingroupsCommand",
                             "removeMaterialFilterCommand", "hideMaterialsCommand", "invertSelection", "savePalettes",
                             "toggleDoCanConnectPhysicsTest", "createTestModelAllBricks",
                             "createTestModelFilteredBricks", "generateBuildingGuide"},
    ["commands.common"] = {"editMode", "whatsThis", "about", "preferences", "openPrivacyPolicyCommand"},
}
function Missing()
    local missing = ""
    for path, names in pairs(expected) do
        local table = KIV
        for part in string.gmatch(path, "[^.]+") do table = table[part] end
        for _, name in ipairs(names) do
            if table[name] == nil then missing = missing .. " " .. path .. "." .. name end
        end
    end
    return missing
end
editMode = {}
function editMode:Create()
    Say("create, missing:" .. Missing())
    Say("palette control: " .. tostring(KIV.brickPaletteControl ~= nil))
    Say("brick set version: " .. tostring(KIV.brickDatabase:GetBrickSetVersion() ~= ""))
    self.palette = Control:New()
    SlidingHideAugmentation:New(self.palette, "slide")
    return true
end
function editMode:SetHalvardMode(on)
    Say("halvard " .. tostring(on))
end
function editMode:OnEnter()
    Say("current " .. tostring(self:IsCurrent()))
    Say("frames shown before: " .. tostring((KIV.sceneControl:GetPresentedFrames())))
    KIV.commands.editMode.setBrontelBrand:Do()
    KIV.commands.editMode.setkivBrand:Do()
    Say("entered")
end
)lua";

TEST_F(KivmakerStartupGuiTest, TheEditModeIsSetUpForItsScriptsAndEntered)
{
    InstallLibrary();
    const StartupRun run = RunUntilEntered(AssetsWithEditMode(kEditModeChecks));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(ReadEditModeReport(), "create, missing:\n"
                                    "palette control: true\n"
                                    "brick set version: true\n"
                                    "current true\n"
                                    "frames shown before: 0\n"
                                    "halvard true\n"
                                    "halvard false\n"
                                    "entered\n")
        << run.errors;
}

// An edit mode that cannot be set up stops the start with the set-up report: its Create
// refuses, or it names no palette (which is reported, never used).
TEST_F(KivmakerStartupGuiTest, AnEditModeThatCannotBeSetUpExitsWithTheAssetsReport)
{
    InstallLibrary();
    const struct
    {
        const char* create;
        const char* logged;
    } cases[] = {
        {"return false", ""},
        {"return true", "The interface scripts define no control \"editMode.palette\"."},
    };
    for (const auto& [create, logged] : cases)
    {
        SCOPED_TRACE(create);
        fs::remove_all(UserData() + "/Logs");
        const StartupRun run = RunUntilEntered(AssetsWithEditMode(
            std::string("editMode = {}\nfunction editMode:Create() Say('create') ") + create + " end\n"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3) << run.errors;
        EXPECT_NE(run.errors.find("Kivmaker could not load some of its files."), std::string::npos) << run.errors;
        EXPECT_EQ(ReadEditModeReport(), "create\n");
        EXPECT_NE(ReadTraceLogs().find(logged), std::string::npos) << ReadTraceLogs();
        fs::remove_all(home.Child("assets"));
    }
}

// The guide mode finds its commands and slider published when its script's Create runs, and
// the start ends with the assets report when that Create fails.
TEST_F(KivmakerStartupGuiTest, TheGuideModeIsPublishedToItsScriptAndAFailingCreateEndsTheStart)
{
    InstallLibrary();
    const char* const editMode = "editMode = {}\n"
                                 "function editMode:Create()\n"
                                 "    self.palette = Control:New()\n"
                                 "    SlidingHideAugmentation:New(self.palette, 'slide')\n"
                                 "    return true\n"
                                 "end\n";
    // The edit mode is entered before the guide is made: only a start that goes on says so.
    const char* const entering = "function editMode:OnEnter() Say('entered') end\n";
    const char* const listing =
        "local names = {}\n"
        "for _, name in ipairs({'nextStep', 'nextPart', 'prevStep', 'prevPart', 'replayPart', 'screenShot'}) do\n"
        "    if KIV.commands.bgAutomaticMode[name] ~= nil then names[#names + 1] = name end\n"
        "end\n"
        "if KIV.controls.bgAutomaticMode.slider ~= nil then names[#names + 1] = 'slider' end\n"
        "if KIV.commands.common.bgAutomaticMode ~= nil then names[#names + 1] = 'common' end\n"
        "Say('guide ' .. table.concat(names, ' '))\n";
    const struct
    {
        const char* result;
        int exitCode;
    } cases[] = {{"return true", 0}, {"return nil", 3}, {"return false", 3}};
    for (const auto& [result, exitCode] : cases)
    {
        SCOPED_TRACE(result);
        const StartupRun run = RunUntilEntered(AssetsWithEditMode(std::string(editMode) + (exitCode == 0 ? entering : "") +
                                                                  "function bgAutomaticMode:Create()\n" + listing +
                                                                  result + "\nend\n"));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, exitCode) << run.errors;
        const std::string report = ReadEditModeReport();
        EXPECT_EQ(report.substr(0, report.find('\n') + 1),
                  "guide nextStep nextPart prevStep prevPart replayPart screenShot slider common\n");
        if (exitCode != 0)
        {
            EXPECT_NE(run.errors.find("Kivmaker could not load some of its files."), std::string::npos)
                << run.errors;
        }
        fs::remove_all(home.Child("assets"));
        fs::remove(EditModeReport());
    }
}

TEST_F(KivmakerStartupGuiTest, AMissingAssetFolderExitsWithItsMessageBeforeAnythingElse)
{
    const StartupRun run = Run({}, home.Child("no-assets"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    EXPECT_NE(run.errors.find("Alert: Cannot load KIV assets\n"
                              "Try reinstall KIV.\n"
                              "See the read me file for help, or go to\n"
                              "http://service.kivmaker.invalid/support/"),
              std::string::npos)
        << run.errors;
    // It ended before the installation's identifier was made.
    EXPECT_EQ(Preference("ApplicationID"), "");
}

TEST_F(KivmakerStartupGuiTest, InterfaceScriptsThatCannotBeReadExitWithTheSetupReport)
{
    InstallLibrary();
    const std::string assets = AssetsWithInterfaceFile("<KIVScripts><Include file=");
    const StartupRun run = Run({"-DoStartupChecks", "0"}, assets);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    EXPECT_NE(run.errors.find("Alert: Kivmaker could not start\n"
                              "Kivmaker could not load the files that make up its screens."),
              std::string::npos)
        << run.errors;
}

// Without its brick library the scene manager cannot start: the run asks the next one to
// clean up. The installation's identifier is made once, when missing or unreadable.
TEST_F(KivmakerStartupGuiTest, AFailedSceneManagerAsksForCleanupAndTheIdentifierIsKept)
{
    const std::string valid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    const struct
    {
        const char* name;
        std::string stored;
    } cases[] = {
        {"none", ""},
        {"no identifier", "ApplicationID=not-an-identifier-but-exactly-36-chars\n"},
        {"kept", "ApplicationID=" + valid + "\n"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        fs::remove_all(home.Child("data"));
        fs::create_directories(UserData());
        std::ofstream(UserData() + "/preferences.ini") << entry.stored;

        const StartupRun first = Run({"-DoStartupChecks", "0"});
        ASSERT_TRUE(first.finished);
        EXPECT_EQ(first.exitCode, 3) << first.errors;
        EXPECT_NE(first.errors.find("Alert: Kivmaker could not start\n"), std::string::npos) << first.errors;
        EXPECT_EQ(Preference("Cleanup"), "yes") << ReadPreferences();
        const std::string made = Preference("ApplicationID");
        EXPECT_EQ(made.size(), 36u) << ReadPreferences();
        if (entry.stored.find(valid) != std::string::npos)
        {
            EXPECT_EQ(made, valid);
        }

        // A "verbose" that is no boolean reads false and stops nothing.
        const StartupRun second = Run({"-DoStartupChecks", "0", "-verbose", "maybe"});
        ASSERT_TRUE(second.finished);
        EXPECT_NE(second.errors.find("Alert: Kivmaker could not start\n"), std::string::npos)
            << second.errors;
        EXPECT_EQ(Preference("ApplicationID"), made) << "kept across runs";
    }
}


// The test's own environment for as long as it lives: a variable set or removed, put back
// as it was afterwards.
class ScopedEnvironmentVariable
{
public:
    ScopedEnvironmentVariable(const char* variableName, const char* value) : name(variableName)
    {
        if (const char* before = std::getenv(name))
            previous = before;
        else
            wasSet = false;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironmentVariable()
    {
        if (wasSet)
            setenv(name, previous.c_str(), 1);
        else
            unsetenv(name);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* name;
    std::string previous;
    bool wasSet = true;
};

// In a session without a message bus the program starts none: the bus library would run
// dbus-launch for the toolkit at every start, and twice. The launcher here only leaves a note.
TEST_F(KivmakerStartupGuiTest, ASessionWithoutAMessageBusGetsNoneStarted)
{
    InstallLibrary();
    const fs::path tools = home.Child("tools");
    const fs::path runtime = home.Child("runtime");
    const std::string note = home.Child("bus-launched.txt");
    fs::create_directories(tools);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    std::ofstream(tools / "dbus-launch") << "#!/bin/sh\necho \"$@\" >> '" << note << "'\nexit 1\n";
    fs::permissions(tools / "dbus-launch", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const ScopedEnvironmentVariable searched("PATH", (tools.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());
    const ScopedEnvironmentVariable noBus("DBUS_SESSION_BUS_ADDRESS", nullptr);
    const ScopedEnvironmentVariable noUserBus("XDG_RUNTIME_DIR", runtime.c_str());

    const StartupRun run = RunUntilEntered(AssetsWithEditMode(kEditModeChecks));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(ReadEditModeReport().find("entered"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(note)) << Testing::ReadWholeFile(note);
}

} // namespace
} // namespace VARO
