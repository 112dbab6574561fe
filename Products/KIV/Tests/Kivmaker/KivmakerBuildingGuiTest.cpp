#include "Base/AString.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/StoredModelSupport.h"
#include "Support/TemporaryFolder.h"

#include "ScriptedProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A user's building session in the real program: its shipped interface plus a driver
// script that works the edit mode's commands and moves and clicks the pointer in the view
// the way the window delivers it. After each step the driver saves the model and keeps a
// copy, which the test reads back.

namespace VARO {
namespace BuildingSession {

namespace fs = std::filesystem;

constexpr int kRunTimeoutMs = 60000;
constexpr u32 kBrick2x4 = 3001;
constexpr u32 kRed = 21;
constexpr float kStudPitch = 0.8f;
constexpr float kBrickHeight = 0.96f;
constexpr const char* kModelMember = "IMAGE100.QBZML";

// Where one brick of a saved model stands.
struct PlacedBrick
{
    u32 designID = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// The bricks of a QBZML document: each brick's design and its first bone's translation.
std::vector<PlacedBrick> BricksOf(const std::string& document)
{
    std::vector<PlacedBrick> bricks;
    for (std::size_t at = document.find("<Brick "); at != std::string::npos;
         at = document.find("<Brick ", at + 1))
    {
        PlacedBrick brick;
        const std::size_t design = document.find("designID=\"", at);
        const std::size_t bone = document.find("<Bone ", at);
        const std::size_t transformation = document.find("transformation=\"", bone);
        if (design == std::string::npos || transformation == std::string::npos)
            break;
        brick.designID = static_cast<u32>(std::stoul(document.substr(design + 10)));
        std::istringstream numbers(document.substr(
            transformation + 16, document.find('"', transformation + 16) - transformation - 16));
        std::array<float, 12> values{};
        for (float& value : values)
        {
            numbers >> value;
            numbers.ignore(1);
        }
        brick.x = values[9];
        brick.y = values[10];
        brick.z = values[11];
        bricks.push_back(brick);
    }
    return bricks;
}

bool OnGrid(float value, float pitch)
{
    const float steps = value / pitch;
    return std::abs(steps - std::round(steps)) < 0.01f;
}

// The driver: once the edit mode is entered and the model has had time to load, one step
// per view update, each ending in a saved copy of the model named after the step.
const char* DriverScript()
{
    return R"lua(
local report = io.open(REPORT, 'w')
local function Say(text) report:write(text, '\n') report:flush() end
local commands = KIV.commands.editMode

-- Save As, with the file panel answered by the step's own file.
local function Keep(step)
    KIV.application:AnswerFilePanels(SNAPSHOTS .. '/' .. step .. '.qbz')
    commands.saveAs:Do()
    Say(step)
end

local function Centre()
    local width, height = KIV.sceneControl:GetSize()
    return width / 2, height / 2
end

local resumeAt = 0
local function Wait(seconds)
    return function() resumeAt = os.time() + seconds end
end

-- Steps every session starts with: a copy of the model's brick carried over it and placed.
local function PlaceACopy()
    return {
        function() Keep('start') end,
        function() commands.selectAll:Do() commands.copy:Do() commands.paste:Do() end,
        -- The carried copy follows the pointer over the first brick.
        function() local x, y = Centre() KIV.sceneControl:MovePointer(x - 3, y - 3) end,
        function() local x, y = Centre() KIV.sceneControl:MovePointer(x, y) end,
        function() local x, y = Centre() KIV.sceneControl:ClickPointer(x, y) end,
        function() Keep('placed') end,
    }
end

local steps = PlaceACopy()
for _, step in ipairs(SessionSteps(Keep, Wait)) do table.insert(steps, step) end
table.insert(steps, function() Say('all steps ran') end)

local started = nil
local next = 1
local driver = KIV.sceneControl
function driver:OnUpdate()
    if started == nil or os.time() < resumeAt or next > #steps then return end
    Say('step ' .. next)
    local ok, message = pcall(steps[next])
    if not ok then Say('failed: ' .. tostring(message)) end
    next = next + 1
end

local enter = editMode.OnEnter
function editMode:OnEnter(...)
    if enter then enter(self, ...) end
    if started == nil then
        started = os.time()
        resumeAt = started + 3
        KIV.sceneControl:ConnectUpdateObserver()
        Say('entered')
    end
end
)lua";
}

class KivmakerBuildingGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsCreated()); }

    // One red 2x4 brick of the shipped library, as the model the program starts with.
    std::string WriteStartModel()
    {
        RegisterStorageFactories();
        RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_SHIPPED_DATABASE)), false);
        EXPECT_TRUE(folder) << KIVMAKER_SHIPPED_DATABASE;
        if (!folder)
            return std::string();
        RefPointer<BrickDatabase> database(new BrickDatabase(folder.Get()));
        EXPECT_TRUE(database->Load(true, false));
        StorageScene2 model;
        model.metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        Testing::StoredModelBuilder builder(database.Get());
        builder.Add(model, kBrick2x4, Matrix3D(), kRed);
        RefPointer<ModelSaverQBZML5> saver(new ModelSaverQBZML5);
        AString bytes;
        saver->WriteDocument(bytes, model);
        // A QBZ is the program's own document, which Save writes back in place.
        const std::string path = home.Child("model.qbz");
        std::ofstream(path, std::ios::binary).flush();
        RefPointer<Directory> archive =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(path.c_str())), false);
        EXPECT_TRUE(archive) << path;
        const u64 size = bytes.GetLength();
        RefPointer<File> member =
            archive ? archive->OpenFile(String(kModelMember), ModeRead | ModeWrite, true, &size)
                    : RefPointer<File>();
        EXPECT_TRUE(member && member->WriteAt(0, size, bytes.GetData(), nullptr));
        return path;
    }

    // The shipped assets with the driver script included after the shipped interface; the
    // session's own steps (a Lua list returned by its code) follow the placing of a copy.
    std::string AssetsWithDriver(const std::string& modelPath, const std::string& sessionSteps)
    {
        const fs::path assets = home.Child("assets");
        Testing::CopyAssetsWithOwnScripts(KIVMAKER_ASSETS, assets);
        std::ifstream shipped(assets / "Scripts" / "KIV.xml");
        std::string interface((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
        const std::size_t end = interface.rfind("</KIVScripts>");
        EXPECT_NE(end, std::string::npos);
        interface.insert(end, "<Include file=\"BuildingDriver.lua\"/>\n");
        std::ofstream(assets / "Scripts" / "KIV.xml") << interface;
        std::ofstream(assets / "Scripts" / "BuildingDriver.lua")
            << "local REPORT = '" << Report() << "'\n"
            << "local MODEL = '" << modelPath << "'\n"
            << "local SNAPSHOTS = '" << home.Native() << "'\n"
            << "local function SessionSteps(Keep, Wait)\n"
            << "local commands = KIV.commands.editMode\n"
            << sessionSteps << "\nend\n"
            << DriverScript();
        return assets.string();
    }

    std::string Report() const { return home.Child("report.txt"); }

    // The bricks of the model the driver kept after the step.
    std::vector<PlacedBrick> Snapshot(const std::string& step) const
    {
        return BricksOf(SnapshotDocument(step));
    }

    std::size_t GroupsOf(const std::string& step) const
    {
        const std::string document = SnapshotDocument(step);
        std::size_t count = 0;
        for (std::size_t at = document.find("<Group "); at != std::string::npos;
             at = document.find("<Group ", at + 1))
            ++count;
        return count;
    }

    std::string SnapshotDocument(const std::string& step) const
    {
        const std::string path = home.Child(step + ".qbz");
        RefPointer<Directory> archive =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(path.c_str())), false);
        RefPointer<File> member =
            archive ? archive->OpenFile(String(kModelMember), ModeRead, false, nullptr) : RefPointer<File>();
        if (!member)
            return std::string();
        std::string document(member->GetSize(), '\0');
        if (!member->ReadAt(0, document.size(), document.data(), nullptr))
            return std::string();
        return document;
    }

    // Runs the program on the model until the driver reports that all its steps ran.
    Testing::ProgramRun RunDriver(const std::string& modelPath, const std::string& sessionSteps)
    {
        return Testing::RunProgramUntil(
            home.Native(), AssetsWithDriver(modelPath, sessionSteps),
            {"-DoStartupChecks", "0", QString::fromStdString(modelPath)},
            [this] { return Testing::ReadWholeFile(Report()).find("all steps ran") != std::string::npos; },
            kRunTimeoutMs);
    }

    Testing::TemporaryFolder home{"kivmaker-building"};

    // Runs the session and checks the common start: one brick, then a copy stuck onto its studs.
    void RunAndExpectACopyOnTheStuds(const std::string& sessionSteps)
    {
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
        const std::string model = WriteStartModel();
        ASSERT_FALSE(model.empty());
        const Testing::ProgramRun run = RunDriver(model, sessionSteps);
        report = Testing::ReadWholeFile(Report());
        ASSERT_TRUE(run.finished) << report << run.errors;
        ASSERT_NE(report.find("all steps ran"), std::string::npos) << report << run.errors;
        EXPECT_EQ(report.find("failed"), std::string::npos) << report;

        ASSERT_EQ(Snapshot("start").size(), 1u) << report;
        const std::vector<PlacedBrick> placed = Snapshot("placed");
        ASSERT_EQ(placed.size(), 2u) << "the click places the carried copy";
        const PlacedBrick& first = placed[0].y <= placed[1].y ? placed[0] : placed[1];
        const PlacedBrick& copy = placed[0].y <= placed[1].y ? placed[1] : placed[0];
        EXPECT_EQ(copy.designID, kBrick2x4);
        // Stuck on the first brick's studs: one brick higher, on its stud grid, overlapping it.
        EXPECT_NEAR(copy.y - first.y, kBrickHeight, 0.01f);
        EXPECT_TRUE(OnGrid(copy.x - first.x, kStudPitch)) << copy.x - first.x;
        EXPECT_TRUE(OnGrid(copy.z - first.z, kStudPitch)) << copy.z - first.z;
        EXPECT_LT(std::abs(copy.x - first.x) + std::abs(copy.z - first.z), 4.0f);
    }

    struct ExpectedStep
    {
        const char* step;
        std::size_t bricks;
        std::size_t groups;
    };

    void ExpectSteps(std::initializer_list<ExpectedStep> expected) const
    {
        for (const ExpectedStep& entry : expected)
        {
            SCOPED_TRACE(entry.step);
            EXPECT_NE(report.find(entry.step), std::string::npos) << report;
            EXPECT_EQ(Snapshot(entry.step).size(), entry.bricks);
            EXPECT_EQ(GroupsOf(entry.step), entry.groups);
        }
    }

    std::string report;
};

// Placed, grouped, saved as a QBZ, a new model, then the saved one opened again: the same
// bricks at the same places.
TEST_F(KivmakerBuildingGuiTest, ACopyPlacedOnTheStudsIsSavedAndOpensAgainInPlace)
{
    ASSERT_NO_FATAL_FAILURE(RunAndExpectACopyOnTheStuds(R"lua(
return {
    function() commands.selectAll:Do() commands.groupBricks:Do() Keep('saved') end,
    function() commands.new:Do() end,
    Wait(2),
    function() Keep('new') end,
    function() KIV.application:AnswerFilePanels(SNAPSHOTS .. '/saved.qbz') commands.open:Do() end,
    Wait(3),
    function() Keep('reopened') end,
}
)lua"));
    ExpectSteps({{"saved", 2, 1}, {"new", 0, 0}, {"reopened", 2, 1}});
    const std::vector<PlacedBrick> saved = Snapshot("saved");
    const std::vector<PlacedBrick> reopened = Snapshot("reopened");
    ASSERT_EQ(reopened.size(), saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
    {
        EXPECT_EQ(reopened[i].designID, saved[i].designID);
        EXPECT_NEAR(reopened[i].x, saved[i].x, 0.001f);
        EXPECT_NEAR(reopened[i].y, saved[i].y, 0.001f);
        EXPECT_NEAR(reopened[i].z, saved[i].z, 0.001f);
    }
}

} // namespace BuildingSession
} // namespace VARO
