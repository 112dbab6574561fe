#pragma once

#include "AskedPointer.h"
#include "Base/AString.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/StoredModelSupport.h"
#include "Support/TemporaryFolder.h"

#include "ProgramWindow.h"
#include "ScriptedProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

constexpr int kRunTimeoutMs = 150000;
constexpr u32 kBrick2x4 = 3001;
constexpr u32 kRed = 21;
constexpr u32 kBlue = 23;
constexpr u32 kGreen = 28;
constexpr u32 kPlate6x6 = 3958;
constexpr float kPlateHeight = 0.32f;
constexpr u32 kWhite = 1;
constexpr u32 kPlate1x2 = 3023;
constexpr u32 kHingeBrick = 75102;
constexpr u32 kHingeBase = 3937;
constexpr u32 kHingeTop = 3938;
constexpr float kHingePivotHeight = kPlateHeight + 0.56f;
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
inline std::vector<PlacedBrick> BricksOf(const std::string& document)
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

// A placement moved to the point given.
inline Matrix3D At(float x, float y, float z)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, y, z));
    return placement;
}

inline bool OnGrid(float value, float pitch)
{
    const float steps = value / pitch;
    return std::abs(steps - std::round(steps)) < 0.01f;
}

// A part as the palette hands it out: one material per decoration face of its design, the
// brick's colour on the first and 0 (the first colour again) on the others; the program
// refuses a part with fewer as not in its library.
inline void GiveEveryFaceAMaterial(StorageScene2& model, BrickDatabase& database)
{
    for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
    {
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
        {
            const Primitive* primitive = database.GetPrimitive(part->designID);
            const u32 faces = primitive ? primitive->GetDecorationFaceCount() : 0;
            while (part->materials.GetSize() < faces)
                part->materials.Append(0);
        }
    }
}

// What every session's steps may use: saving copies, waiting, pointing at controls and in
// the view as a user would (window coordinates), and recording the model as text.
inline const char* DriverHelpers()
{
    return R"lua(
local report = io.open(REPORT, 'w')
local function Say(text) report:write(text, '\n') report:flush() end
local commands = KIV.commands.editMode
local view = KIV.sceneControl

-- Save As, with the file panel answered by the step's own file.
local function Keep(step)
    KIV.application:AnswerFilePanels(SNAPSHOTS .. '/' .. step .. '.qbz')
    commands.saveAs:Do()
    Say(step)
end

-- The model and its edit history as text, between two marker lines the test looks for.
local function Record(step)
    local undo, redo = view:GetUndoDepth()
    Say('record ' .. step .. ' undo ' .. undo .. ' redo ' .. redo)
    Say(view:DescribeModel())
    Say('end record')
end

local function Centre()
    local width, height = view:GetSize()
    return width / 2, height / 2
end

-- The view's centre in window coordinates.
local function WindowCentre()
    local x, y = view:GetWindowPosition()
    local cx, cy = Centre()
    return x + cx, y + cy
end

local function InView(x, y)
    local left, top = view:GetWindowPosition()
    return x - left, y - top
end

local function MoveTo(x, y) view:MovePointer(InView(x, y)) end
local function ClickAt(x, y) view:ClickPointer(InView(x, y)) end

-- A press on the middle of a control.
local function ClickControl(control)
    local x, y = view:GetWindowPosition(control)
    local width, height = control:GetSize()
    ClickAt(x + width / 2, y + height / 2)
end

-- One list of steps from several.
local function Steps(...)
    local all = {}
    for _, list in ipairs({...}) do
        for _, step in ipairs(list) do table.insert(all, step) end
    end
    return all
end

-- An edit's steps between records of the model before it, after it, after Undo and after Redo.
local function UndoableEdit(name, editSteps)
    return Steps({ function() Record(name .. ' before') end }, editSteps, {
        function() Record(name) end,
        function() commands.undo:Do() end,
        function() Record(name .. ' undone') end,
        function() commands.redo:Do() end,
        function() Record(name .. ' redone') end,
    })
end

local resumeWhen = nil
-- Holds the steps until the test answers the step's request by leaving "<name>.<answer>".
local function AwaitAnswer(name, answer)
    resumeWhen = function()
        local file = io.open(SNAPSHOTS .. '/' .. name .. '.' .. answer, 'r')
        if file then file:close() end
        return file ~= nil
    end
end
local function Wait(seconds)
    return function()
        local at = os.time() + seconds
        resumeWhen = function() return os.time() >= at end
    end
end
-- Holds the steps until the model being opened has loaded, its bricks are built and a few
-- frames of them are drawn, however long that takes on a busy machine.
local function WaitForTheModel()
    return function()
        local drawn = 0
        resumeWhen = function()
            if (view:CountLoadedBricks() or 0) == 0 then
                drawn = 0
                return false
            end
            drawn = drawn + 1
            return drawn > 3
        end
    end
end

-- The edited model kept and recorded, a new model, then the kept one opened again and recorded.
local function KeepNewAndReopen()
    return {
        function() Keep('edited') Record('edited') end,
        function() commands.new:Do() end,
        Wait(2),
        function() KIV.application:AnswerFilePanels(SNAPSHOTS .. '/edited.qbz') commands.open:Do() end,
        WaitForTheModel(),
        function() Record('reopened') end,
    }
end

-- Asks the test to read the window with the pointer at the view's centre, and holds the
-- steps until it has.
local function Look(name)
    local function Ask()
        local x, y = WindowCentre()
        local left, top = view:GetWindowPosition()
        local width, height = view:GetSize()
        Say(string.format('look %s %d %d %d %d %d %d', name, x, y, left, top, width, height))
        AwaitAnswer(name, 'seen')
    end
    return function()
        -- A view drawn reduced while its camera moved is looked at once its full picture shows.
        if not select(2, view:GetReducedFrames()) then return Ask() end
        resumeWhen = function()
            if not select(2, view:GetReducedFrames()) then Ask() end
            return false
        end
    end
end
)lua";
}

// What the edit sessions share: where a point of the model shows in window coordinates, a
// click there, a press on something the program shows only now and then (failing clearly
// while it is not shown), and the closing steps that keep the edited model, start a new
// one and open the kept one again, recording it before and after.
constexpr const char* kEditSessionHelpers = R"lua(
local function Screen(x, y, z)
    local left, top = view:GetWindowPosition()
    local sx, sy = view:GetScreenPoint(x, y, z)
    return left + sx, top + sy
end
local function ClickOn(point) return function() ClickAt(Screen(point[1], point[2], point[3])) end end
local function Press(what, x, y)
    assert(x ~= nil, what .. ' is not shown')
    ClickAt(x, y)
end
)lua";

// The driver: once the edit mode is entered and the model has loaded, one step per view
// update.
inline const char* DriverScript()
{
    return R"lua(
-- Steps the copy sessions start with: a copy of the model's brick carried over it and placed.
local function PlaceACopy()
    return {
        function() Keep('start') end,
        function() commands.selectAll:Do() commands.copy:Do() commands.paste:Do() end,
        -- The carried copy follows the pointer over the first brick.
        function() local x, y = Centre() view:MovePointer(x - 3, y - 3) end,
        function() local x, y = Centre() view:MovePointer(x, y) end,
        function() local x, y = Centre() view:ClickPointer(x, y) end,
        function() Keep('placed') end,
    }
end

local steps = PLACE_A_COPY_FIRST and PlaceACopy() or {}
for _, step in ipairs(SessionSteps()) do table.insert(steps, step) end
table.insert(steps, function() Say('all steps ran') end)

local started = nil
local next = 1
function view:OnUpdate()
    if started == nil or next > #steps then return end
    if resumeWhen ~= nil then
        if not resumeWhen() then return end
        resumeWhen = nil
    end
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
        -- The model named on the command line opens once the window is up.
        WaitForTheModel()()
        view:ConnectUpdateObserver()
        Say('entered')
    end
end
)lua";
}

class KivmakerBuildingGuiTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(home.IsCreated()); }

    struct StartPart
    {
        u32 design;
        Matrix3D placement;
    };

    // A brick of one part of its own design, or an assembly of the parts given.
    struct StartBrick
    {
        u32 design;
        Matrix3D placement;
        u32 material;
        std::vector<StartPart> parts = {};
    };

    // One red 2x4 brick of the shipped library, as the model the program starts with.
    std::string WriteStartModel() { return WriteStartModel({{kBrick2x4, Matrix3D(), kRed}}); }

    // Bricks of the shipped library, as the model the program starts with.
    std::string WriteStartModel(const std::vector<StartBrick>& bricks)
    {
        RegisterStorageFactories();
        RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_SHIPPED_DATABASE)), false);
        EXPECT_TRUE(folder) << KIVMAKER_SHIPPED_DATABASE;
        if (!folder)
            return std::string();
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
        EXPECT_TRUE(database->Load(true, false));
        StorageScene2 model;
        model.metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        Testing::StoredModelBuilder builder(database.Get());
        for (const StartBrick& brick : bricks)
        {
            if (brick.parts.empty())
            {
                builder.Add(model, brick.design, brick.placement, brick.material);
                continue;
            }
            const RefPointer<StorageScene2::Brick> assembly = Make<StorageScene2::Brick>();
            assembly->designID = brick.design;
            for (const StartPart& part : brick.parts)
                assembly->parts.Append(
                    builder.MakePart(*assembly, part.design, part.placement, brick.material));
            model.bricks.Append(assembly);
        }
        GiveEveryFaceAMaterial(model, *database);
        if (finishStartModel)
            finishStartModel(model);
        RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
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
            << "local PLACE_A_COPY_FIRST = " << (placeACopyFirst ? "true" : "false") << "\n"
            << DriverHelpers() << "local function SessionSteps()\n"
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

    // Runs the program on the model until the driver reports that all its steps ran; the
    // window is read whenever the driver asks for a look.
    Testing::ProgramRun RunDriver(const std::string& modelPath, const std::string& sessionSteps)
    {
        return Testing::RunProgramUntil(
            home.Native(), AssetsWithDriver(modelPath, sessionSteps),
            {"-DoStartupChecks", "0", QString::fromStdString(modelPath)},
            [this] { return Testing::ReadWholeFile(Report()).find("all steps ran") != std::string::npos; },
            kRunTimeoutMs, [this](qint64 pid) { WatchProgram(pid); });
    }

    // Reads the window and moves the pointer whenever the driver asks.
    void WatchProgram(qint64 pid)
    {
        TakeAskedLooks(pid);
        hand.DragAsked(pid, Report(), home.Native());
    }

    Testing::AskedPointer hand;

    // A picture of the window with the pointer over the view's centre.
    struct Look
    {
        QImage picture;
        int pointerX = 0;
        int pointerY = 0;
        QRect view;
    };

    void TakeAskedLooks(qint64 pid)
    {
        std::istringstream lines(Testing::ReadWholeFile(Report()));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string word;
            std::string name;
            Look look;
            int left = 0, top = 0, width = 0, height = 0;
            if (!(words >> word >> name >> look.pointerX >> look.pointerY >> left >> top >> width >>
                  height) ||
                word != "look" || looks.count(name) != 0)
                continue;
            look.picture = Testing::PictureOfProgramWindow(pid);
            look.view = QRect(left, top, width, height);
            looks[name] = look;
            std::ofstream(home.Child(name + ".seen")) << "seen\n";
        }
    }

    std::map<std::string, Look> looks;

    // The model as the driver recorded it after a step.
    struct Record
    {
        int undo = -1;
        int redo = -1;
        std::string model;
    };

    std::map<std::string, Record> Records() const
    {
        std::map<std::string, Record> records;
        std::istringstream lines(report);
        std::string line;
        while (std::getline(lines, line))
        {
            const std::size_t undoAt = line.rfind(" undo ");
            if (line.rfind("record ", 0) != 0 || undoAt == std::string::npos)
                continue;
            Record& record = records[line.substr(7, undoAt - 7)];
            std::istringstream numbers(line.substr(undoAt));
            std::string word;
            numbers >> word >> record.undo >> word >> record.redo;
            while (std::getline(lines, line) && line != "end record")
                record.model += line + "\n";
        }
        return records;
    }

    // The edit added one step to the history, changed the model, Undo brought back the model
    // before it and Redo the model after it.
    void ExpectUndoableEdit(const std::map<std::string, Record>& records, const std::string& name) const
    {
        SCOPED_TRACE(name);
        const auto find = [&](const std::string& suffix) {
            const auto found = records.find(name + suffix);
            return found != records.end() ? found->second : Record();
        };
        const Record before = find(" before");
        const Record after = find("");
        const Record undone = find(" undone");
        const Record redone = find(" redone");
        ASSERT_FALSE(before.model.empty()) << report;
        ASSERT_FALSE(redone.model.empty()) << report;
        EXPECT_EQ(after.undo, before.undo + 1) << "one undo step per edit";
        EXPECT_NE(after.model, before.model) << "the edit changed the model";
        EXPECT_EQ(undone.model, before.model) << "Undo restores the model";
        EXPECT_EQ(undone.undo, before.undo);
        EXPECT_EQ(redone.model, after.model) << "Redo makes the edit again";
        EXPECT_EQ(redone.undo, after.undo);
    }

    // Runs the session on the model and checks that every step ran.
    void RunSession(const std::string& model, const std::string& sessionSteps)
    {
        ASSERT_FALSE(model.empty());
        const Testing::ProgramRun run = RunDriver(model, sessionSteps);
        report = Testing::ReadWholeFile(Report());
        errors = run.errors;
        ASSERT_TRUE(run.finished) << report << run.errors;
        ASSERT_NE(report.find("all steps ran"), std::string::npos) << report << run.errors;
        EXPECT_EQ(report.find("failed"), std::string::npos) << report;
    }

    bool placeACopyFirst = true;
    // Adds what a session needs beyond the bricks (an instruction, say) to the start model.
    std::function<void(StorageScene2&)> finishStartModel;
    Testing::TemporaryFolder home{"kivmaker-building"};

    // Runs the session and checks the common start: one brick, then a copy stuck onto its studs.
    void RunAndExpectACopyOnTheStuds(const std::string& sessionSteps)
    {
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
        ASSERT_NO_FATAL_FAILURE(RunSession(WriteStartModel(), sessionSteps));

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
    // What the program wrote to its standard error, its alerts among it.
    std::string errors;
};

} // namespace BuildingSession
} // namespace VARO
