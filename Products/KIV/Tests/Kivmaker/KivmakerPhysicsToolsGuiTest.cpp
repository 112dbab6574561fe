#include "AskedKeys.h"
#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace VARO {
namespace BuildingSession {

// The bricks of the shipped library with the tools that move them by physics: the hinge-align
// tool closes a four-bar, the string-pull and click-pull tools move a hose. Each drive works
// the real program as a user would, and every edit is one step of the history.
class KivmakerPhysicsToolsGuiTest : public KivmakerBuildingGuiTest
{
protected:
    static constexpr u32 kPlate2x3 = 3021;
    static constexpr u32 kHose = 73590;
    static constexpr u32 kBeam = 43857;
    // The hinge top plate's upper side above its pivot, and the base's pivot above its bottom.
    static constexpr float kTopAbovePivot = 0.4f;
    static constexpr float kPivotAboveBase = 0.56f;

    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    // The solvers step once a heartbeat, and the program's heartbeat under test is slow (software
    // drawing, sanitizers, other runs beside it): these sessions get more time than the others.
    static constexpr int kPhysicsRunTimeoutMs = 180000;

    void RunPhysicsSession(const std::string& model, const std::string& sessionSteps)
    {
        ASSERT_FALSE(model.empty());
        const Testing::ProgramRun run = Testing::RunProgramUntil(
            home.Native(), AssetsWithDriver(model, sessionSteps),
            {"-DoStartupChecks", "0", QString::fromStdString(model)},
            [this] { return Testing::ReadWholeFile(Report()).find("all steps ran") != std::string::npos; },
            kPhysicsRunTimeoutMs,
            [this](qint64 pid) {
                WatchProgram(pid);
                keys.TypeAsked(pid, Report(), home.Native());
            });
        report = Testing::ReadWholeFile(Report());
        ASSERT_TRUE(run.finished && report.find("all steps ran") != std::string::npos)
            << report << run.errors;
        EXPECT_EQ(report.find("failed"), std::string::npos) << report;
    }

    // Keys the driver asks for, typed into the window as the X server delivers them.
    Testing::AskedKeys keys;

    static std::string LuaPoint(const char* name, const Vector3& point)
    {
        char text[160];
        std::snprintf(text, sizeof text, "local %s = { %.4f, %.4f, %.4f }\n", name,
                      static_cast<double>(point.x), static_cast<double>(point.y),
                      static_cast<double>(point.z));
        return text;
    }

    // The session's steps after the helpers every physics drive uses: pointing at points of
    // the model, turning the camera, and waiting for the history to grow.
    static std::string Session(const std::string& points, const std::string& steps)
    {
        return points + R"lua(
-- Where a point of the model shows, in window coordinates.
local function Screen(point)
    local left, top = view:GetWindowPosition()
    local sx, sy = view:GetScreenPoint(point[1], point[2], point[3])
    return left + sx, top + sy
end
-- The view hears of the pointer once it is over it: the first move only enters.
local function PointAt(point)
    return function()
        local x, y = Screen(point)
        MoveTo(x + 1, y)
        MoveTo(x, y)
    end
end
local function ClickOn(point) return function() ClickAt(Screen(point)) end end
local function Drag(from, to)
    local steps = {
        function() local x, y = Screen(from) view:PressPointer(InView(x, y)) end,
    }
    for i = 1, 6 do
        table.insert(steps, function()
            local t = i / 6
            local x, y = Screen({ from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t,
                                  from[3] + (to[3] - from[3]) * t })
            view:MovePointer(InView(x, y))
        end)
    end
    table.insert(steps, function() local x, y = Screen(to) view:ReleasePointer(InView(x, y)) end)
    return steps
end
-- The camera turned about the model, as the view's orbit turns it.
local function Orbit(leftRight, upDown)
    return function() view:RotateLeftRight(leftRight) view:RotateUpDown(upDown) end
end
-- Holds the steps until the history has grown, or the seconds have passed.
local function UntilAnUndoStep(seconds)
    return function()
        local depth = view:GetUndoDepth()
        local at = os.time() + seconds
        resumeWhen = function() return view:GetUndoDepth() > depth or os.time() >= at end
    end
end
-- A bone's place in the model as the view has it now: the bone of that index (0 the first) of
-- the design's first brick.
local function BoneOf(design, index)
    for line in view:DescribeModel():gmatch('[^\n]+') do
        if line:find('^brick ' .. design .. ' ') then
            local numbers = {}
            for number in line:match(' at (.*)$'):gmatch('[-%d.]+') do
                table.insert(numbers, tonumber(number))
            end
            local at = 16 * index
            return numbers[at + 13], numbers[at + 14], numbers[at + 15]
        end
    end
end
local function FirstBoneOf(design) return BoneOf(design, 0) end
-- Holds the steps until the first bone of the design has come below x, or the seconds have
-- passed.
local function UntilFirstBoneBelowX(design, x, seconds)
    return function()
        local at = os.time() + seconds
        resumeWhen = function()
            local bx = FirstBoneOf(design)
            return (bx ~= nil and bx < x) or os.time() >= at
        end
    end
end
)lua" + steps;
    }

    // What the sessions that work the window with the hand and the keys share: clicks on the
    // toolbar's buttons and on points of the model, drags between points of the model, and
    // waiting for a bone to get somewhere. Needs the hand's and the keys' helpers first; the name
    // of each request to the hand or the keys is one word.
    static constexpr const char* kHandInTheModel = R"lua(
-- The middle of the toolbar's button of the tool; the toolbar is there once the edit mode is.
local function ButtonCentre(tool)
    return function()
        local button = editMode.toolbar[tool]
        local x, y = view:GetWindowPosition(button)
        local width, height = button:GetSize()
        return x + width / 2, y + height / 2
    end
end
local function ClickButton(name, tool) return HandDrag(name, ButtonCentre(tool), 0, 0, 0, 1, 0) end
local function HandClickOn(name, point) return HandDrag(name, function() return Screen(point) end, 0, 0, 0, 1, 0) end
-- The pointer moved there without a button held.
local function HandTo(name, point) return HandDrag(name, function() return Screen(point) end, 0, 0, 0, 0, 0) end
-- Pressed at one point of the model, moved in eight steps and let go at another; where the
-- points show is known only once the model is there.
local function HandDragInModel(name, from, to)
    return function()
        local fx, fy = Screen(from)
        local tx, ty = Screen(to)
        local dx = math.floor((tx - fx) / 8 + 0.5)
        local dy = math.floor((ty - fy) / 8 + 0.5)
        HandDrag(name, function() return fx, fy end, dx, dy, 8, 1, 30)()
    end
end
-- Holds the steps until the bone's place passes the test, or the seconds have passed.
local function UntilBone(design, index, test, seconds)
    return function()
        local at = os.time() + seconds
        resumeWhen = function()
            local x, y, z = BoneOf(design, index)
            return (x ~= nil and test(x, y, z)) or os.time() >= at
        end
    end
end
-- Reports which tool of "KIV.tools" is current.
local function SayTool(name)
    return function()
        local current = KIV.sceneManager:GetCurrentTool()
        local found = 'none'
        for toolName, tool in pairs(KIV.tools) do
            if tool == current then found = toolName end
        end
        Say('tool ' .. name .. ': ' .. found)
    end
end
)lua";

    // A pull through the window kept twice, each time one step of the history: first by a click on
    // the select tool's button, then, the first pull undone, by Return (keycode 36 on the virtual
    // display). The bone of the hose the pull takes must get past the test on the way.
    static std::string KeptTwice(const std::string& points, const char* pullSteps)
    {
        return std::string(Testing::kHandStepHelper) + Testing::kTypeStepHelper +
               Session(points, std::string(kHandInTheModel) + "local function Pull(name)\n" + pullSteps +
                                   R"lua(
end
return Steps(
    UndoableEdit('kept by a button', Steps(Pull('button'), {
        ClickButton('keep-by-button', 'singleSelectionTool'), UntilAnUndoStep(30), SayTool('after the button'),
    })),
    { function() commands.undo:Do() end },
    UndoableEdit('kept by Return', Steps(Pull('return'), {
        Type('keep-by-Return', 36, 0), UntilAnUndoStep(30), SayTool('after Return'),
    })))
)lua");
    }

    // Each pull of KeptTwice was one step of the history and moved the hose's bone by more than
    // 0.3 as `moved` measures it; the select tool's button made that tool current, while Return
    // left the pull's own tool current for the next pull.
    void ExpectKeptTwice(const char* pullTool, u32 bone, float (*moved)(const Vector3& before, const Vector3& after),
                         const char* what) const
    {
        const std::map<std::string, Record> records = Records();
        for (const std::string kept : {"kept by a button", "kept by Return"})
        {
            SCOPED_TRACE(kept);
            ExpectUndoableEdit(records, kept);
            ASSERT_EQ(records.count(kept), 1u);
            const std::vector<Vector3> before = HoseBonesIn(records.at(kept + " before").model);
            const std::vector<Vector3> after = HoseBonesIn(records.at(kept).model);
            ASSERT_EQ(before.size(), 8u) << records.at(kept + " before").model;
            ASSERT_EQ(after.size(), 8u) << records.at(kept).model;
            EXPECT_GT(moved(before[bone], after[bone]), 0.3f) << what;
        }
        EXPECT_NE(report.find("tool after the button: singleSelectionTool"), std::string::npos) << report;
        EXPECT_NE(report.find(std::string("tool after Return: ") + pullTool), std::string::npos) << report;
    }

    void ExpectReopenedTheSame(const std::map<std::string, Record>& records) const
    {
        ASSERT_EQ(records.count("reopened"), 1u) << report;
        ASSERT_EQ(records.count("edited"), 1u) << report;
        EXPECT_EQ(records.at("reopened").model, records.at("edited").model);
    }

    // How many hinge parts of a recorded model lean: their bone turned away from upright.
    static int LeaningHingePartsIn(const std::string& model)
    {
        int leaning = 0;
        for (std::size_t at = model.find("part "); at != std::string::npos; at = model.find("part ", at + 1))
        {
            const u32 design = static_cast<u32>(std::stoul(model.substr(at + 5)));
            const std::size_t numbers = model.find(" at ", at);
            if (numbers == std::string::npos)
                break;
            // The bone matrix's first number: the cosine of its turn about z.
            if ((design == kHingeBase || design == kHingeTop) && std::stof(model.substr(numbers + 4)) < 0.99f)
                ++leaning;
        }
        return leaning;
    }

    // A four-bar of hinge bricks on a ground plate: two stacks of two hinge bricks, joined at
    // their tops by a plate that takes both studs of each. The right stack leans away about
    // its lower hinge, so the plate rests on the left stack alone and the loop is open above
    // the right one.
    struct FourBar
    {
        static constexpr float kGap = 1.6f;
        static constexpr float kLean = -0.7f;
        static constexpr float kLowerPivot = kPlateHeight + kPivotAboveBase;
        static constexpr float kUpperBottom = kLowerPivot + kTopAbovePivot;
        static constexpr float kUpperPivot = kUpperBottom + kPivotAboveBase;
        static constexpr float kCouplerBottom = kUpperPivot + kTopAbovePivot;

        FourBar()
        {
            leaning.SetRotation(Vector3(0.0f, 0.0f, 1.0f), kLean, Vector3(),
                                Vector3(kGap, kLowerPivot, 0.0f));
        }

        static Matrix3D AlongX(float x, float y, float z)
        {
            Matrix3D placement;
            placement.SetRotationY(1.5707964f);
            placement.SetTranslation(Vector3(x, y, z));
            return placement;
        }

        // A hinge brick standing at x: its base, and its top plate placed by the pivot; each
        // turned as given.
        static StartBrick HingeBrick(const Matrix3D& baseTurn, const Matrix3D& topTurn, float x, float bottom)
        {
            return {kHingeBrick,
                    Matrix3D(),
                    kWhite,
                    {{kHingeBase, baseTurn * At(x, bottom, 0.0f)},
                     {kHingeTop, topTurn * At(x, bottom + kPivotAboveBase, 0.0f)}}};
        }

        std::vector<StartBrick> Bricks() const
        {
            const Matrix3D upright;
            return {
                {kPlate2x3, AlongX(kGap * 0.5f, 0.0f, 0.0f), kGreen},
                HingeBrick(upright, upright, 0.0f, kPlateHeight),
                HingeBrick(upright, upright, 0.0f, kUpperBottom),
                // The lower hinge of the right stack is where it leans.
                HingeBrick(upright, leaning, kGap, kPlateHeight),
                HingeBrick(leaning, leaning, kGap, kUpperBottom),
                {kPlate2x3, AlongX(kGap * 0.5f, kCouplerBottom, 0.0f), kRed},
            };
        }

        // The front stud of the leaning stack's upper top plate, and the point under the joining
        // plate that takes it once the loop is closed.
        Vector3 Stud() const
        {
            return Vector3(0.0f, kTopAbovePivot, 0.4f) * (leaning * At(kGap, kUpperPivot, 0.0f));
        }
        static Vector3 Tube() { return Vector3(kGap, kCouplerBottom, 0.4f); }

        Matrix3D leaning;
    };

    // The shipped hose lying along x, and a beam beyond its first end whose near hole has the
    // hose's axis for its own.
    struct HoseAndBeam
    {
        static constexpr float kBoneLength = 0.86f;
        static constexpr float kHoseRadius = 0.16f;
        static constexpr float kHoseAxisHeight = 0.4f;
        static constexpr float kBeamX = -0.5f;
        // The beam's faces across its holes lie this far from its middle.
        static constexpr float kBeamHalfWidth = 0.4f;

        static std::vector<StartBrick> Bricks()
        {
            return {
                {kHose, At(0.0f, kHoseAxisHeight, 0.0f), kBlue},
                // Its holes lie 0.4 to either side of its middle: the near one on the hose's axis.
                {kBeam, At(kBeamX, 0.0f, -0.4f), kRed},
            };
        }

        // The top of a bone's middle.
        static Vector3 BoneTop(u32 bone)
        {
            const float along = bone == 0 ? 0.63f : kBoneLength * (static_cast<float>(bone) + 0.5f);
            return Vector3(along, kHoseAxisHeight + kHoseRadius, 0.0f);
        }

        // Where the near hole opens on the beam's face towards the hose, and its middle.
        static Vector3 HoleMouth() { return Vector3(kBeamX + kBeamHalfWidth, kHoseAxisHeight, 0.0f); }
        static Vector3 HoleMiddle() { return Vector3(kBeamX, kHoseAxisHeight, 0.0f); }
    };

    // Where the hose's bones start, as a recorded model has them: their translations on the
    // hose's line, in bone order.
    static std::vector<Vector3> HoseBonesIn(const std::string& model)
    {
        std::istringstream lines(model);
        for (std::string line; std::getline(lines, line);)
        {
            if (line.rfind("brick " + std::to_string(kHose) + " ", 0) != 0)
                continue;
            std::istringstream words(line.substr(line.find(" at ") + 4));
            std::vector<Vector3> bones;
            float values[16] = {};
            while (true)
            {
                for (float& value : values)
                    words >> value;
                if (!words)
                    break;
                bones.emplace_back(values[12], values[13], values[14]);
            }
            return bones;
        }
        return {};
    }
};

// Hinge-align: the stud chosen from above, the camera turned to look under the joining
// plate, the plate's underside chosen; the hinges turn on the view's heartbeat until the
// loop closes, as one step of the history.
TEST_F(KivmakerPhysicsToolsGuiTest, HingeAlignClosesAFourBarAsOneUndoStep)
{
    const FourBar fourBar;
    ASSERT_NO_FATAL_FAILURE(
        RunPhysicsSession(WriteStartModel(fourBar.Bricks()),
                          Session(LuaPoint("stud", fourBar.Stud()) + LuaPoint("tube", FourBar::Tube()), R"lua(
return Steps(
    { function() ClickControl(editMode.toolbar.hingeAlignTool) end, PointAt(stud), ClickOn(stud) },
    -- From the front and below, where the joining plate's underside shows.
    { Orbit(0.785, 1.2), PointAt(tube) },
    UndoableEdit('aligned', { ClickOn(tube), UntilAnUndoStep(60) }),
    KeepNewAndReopen())
)lua")));
    const std::map<std::string, Record> records = Records();
    ExpectUndoableEdit(records, "aligned");
    // The loop closed: the leaning stack's three turned parts stand upright again.
    EXPECT_EQ(LeaningHingePartsIn(records.at("aligned before").model), 3)
        << records.at("aligned before").model;
    EXPECT_EQ(LeaningHingePartsIn(records.at("aligned").model), 0) << records.at("aligned").model;
    ExpectReopenedTheSame(records);
}

// String pull: a string fastened to the hose's middle, its free end dragged across the hose
// by the gizmo's z handle; the hose follows on the heartbeat, and choosing another tool ends
// the pull as one step of the history.
TEST_F(KivmakerPhysicsToolsGuiTest, AStringPullsTheHoseAndEndsAsOneUndoStep)
{
    const Vector3 grab = HoseAndBeam::BoneTop(4);
    ASSERT_NO_FATAL_FAILURE(RunPhysicsSession(
        WriteStartModel(HoseAndBeam::Bricks()),
        Session(LuaPoint("grab", grab) + LuaPoint("handle", grab + Vector3(0.0f, 0.0f, 0.6f)) +
                    LuaPoint("pulled", grab + Vector3(0.0f, 0.0f, 2.1f)),
                R"lua(
return Steps(
    { function() ClickControl(editMode.toolbar.stringPullTool) end },
    UndoableEdit('pulled with a string', Steps(
        { PointAt(grab), ClickOn(grab) },
        Drag(handle, pulled),
        { Wait(2), function() commands.singleSelectionTool:Do() end })),
    KeepNewAndReopen())
)lua")));
    const std::map<std::string, Record> records = Records();
    ExpectUndoableEdit(records, "pulled with a string");
    ASSERT_EQ(records.count("pulled with a string"), 1u);
    // The string pulled the bone it holds towards its end, across the hose.
    const std::vector<Vector3> before = HoseBonesIn(records.at("pulled with a string before").model);
    const std::vector<Vector3> after = HoseBonesIn(records.at("pulled with a string").model);
    ASSERT_EQ(before.size(), 8u) << records.at("pulled with a string before").model;
    ASSERT_EQ(after.size(), 8u) << records.at("pulled with a string").model;
    EXPECT_GT(after[4].z - before[4].z, 0.1f) << records.at("pulled with a string").model;
    ExpectReopenedTheSame(records);
}

// String pull as the user sees it: a click of the mouse on the hose fastens a string, and its
// free end's gizmo is drawn there: the green Y handle stands up from the hose into the air.
TEST_F(KivmakerPhysicsToolsGuiTest, AStringFastenedByTheMouseShowsItsGizmo)
{
    const Vector3 grab = HoseAndBeam::BoneTop(4);
    ASSERT_NO_FATAL_FAILURE(RunPhysicsSession(
        WriteStartModel(HoseAndBeam::Bricks()),
        std::string(Testing::kHandStepHelper) +
            Session(LuaPoint("grab", grab) + LuaPoint("up", grab + Vector3(0.0f, 1.0f, 0.0f)), R"lua(
return {
    function() ClickControl(editMode.toolbar.stringPullTool) end,
    HandDrag('fasten', function() return Screen(grab) end, 0, 0, 0, 1, 0),
    Wait(1),
    function()
        local gx, gy = Screen(grab)
        local ux, uy = Screen(up)
        Say(string.format('handle y %.1f %.1f %.1f %.1f', gx, gy, ux, uy))
    end,
    Look('string'),
}
)lua")));
    ASSERT_EQ(looks.count("string"), 1u) << report;
    const Look& look = looks.at("string");
    const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
    float gx = 0.0f, gy = 0.0f, ux = 0.0f, uy = 0.0f;
    const std::size_t at = report.find("handle y ");
    ASSERT_NE(at, std::string::npos) << report;
    ASSERT_EQ(std::sscanf(report.c_str() + at, "handle y %f %f %f %f", &gx, &gy, &ux, &uy), 4) << report;
    // Samples along the handle's middle, each looked for a few pixels around.
    int green = 0;
    for (int step = 4; step <= 16; ++step)
    {
        const float t = static_cast<float>(step) / 20.0f;
        const int cx = static_cast<int>(gx + (ux - gx) * t);
        const int cy = static_cast<int>(gy + (uy - gy) * t) + menuBar;
        bool seen = false;
        for (int dy = -2; dy <= 2 && !seen; ++dy)
            for (int dx = -2; dx <= 2 && !seen; ++dx)
            {
                if (!look.picture.rect().contains(cx + dx, cy + dy))
                    continue;
                const QColor c(look.picture.pixel(cx + dx, cy + dy));
                seen = c.green() - std::max(c.red(), c.blue()) > 60;
            }
        green += seen ? 1 : 0;
    }
    EXPECT_GE(green, 10) << "the gizmo's Y handle is drawn at the string's free end";
}

// Click pull: the hose's first bone grabbed, the pointer moved to the beam's hole, a second
// click while the hose's pin sits in it: the hose is joined to the beam, as one step of the
// history.
TEST_F(KivmakerPhysicsToolsGuiTest, AClickPullPutsTheHosesPinIntoTheBeamAsOneUndoStep)
{
    ASSERT_NO_FATAL_FAILURE(RunPhysicsSession(WriteStartModel(HoseAndBeam::Bricks()),
                                              Session(LuaPoint("grab", HoseAndBeam::BoneTop(0)) +
                                                          LuaPoint("hole", HoseAndBeam::HoleMiddle()) +
                                                          LuaPoint("mouth", HoseAndBeam::HoleMouth()),
                                                      R"lua(
return Steps(
    { function() ClickControl(editMode.toolbar.clickPullTool) end },
    UndoableEdit('pulled with a click', {
        PointAt(grab), ClickOn(grab), PointAt(hole), UntilFirstBoneBelowX(73590, mouth[1] - 0.1, 60), ClickOn(hole),
    }),
    KeepNewAndReopen())
)lua")));
    const std::map<std::string, Record> records = Records();
    ExpectUndoableEdit(records, "pulled with a click");
    ASSERT_EQ(records.count("pulled with a click"), 1u);
    // The pin at the hose's start lies in the hole: on the hole's line, inside the beam.
    const std::vector<Vector3> bones = HoseBonesIn(records.at("pulled with a click").model);
    ASSERT_EQ(bones.size(), 8u) << records.at("pulled with a click").model;
    const Vector3 start = bones[0];
    EXPECT_NEAR(start.y, HoseAndBeam::kHoseAxisHeight, 0.05f) << records.at("pulled with a click").model;
    EXPECT_NEAR(start.z, 0.0f, 0.05f);
    EXPECT_LT(start.x, HoseAndBeam::HoleMouth().x);
    EXPECT_GT(start.x, HoseAndBeam::kBeamX - HoseAndBeam::kBeamHalfWidth);
    ExpectReopenedTheSame(records);
}

// While a pull runs the view holds the pointer and the keys, and the rest of the window waits.
// String pull worked by the hand: its button clicked, a string fastened on the hose's middle,
// the gizmo's green handle dragged up; the hose bends on the heartbeat. A click on the select
// tool's button ends the pull and keeps the bend, one step of the history; so does Return.
TEST_F(KivmakerPhysicsToolsGuiTest, AStringPullIsKeptByAnotherToolsButtonAndByReturn)
{
    const Vector3 grab = HoseAndBeam::BoneTop(4);
    ASSERT_NO_FATAL_FAILURE(RunPhysicsSession(
        WriteStartModel(HoseAndBeam::Bricks()),
        KeptTwice(LuaPoint("grab", grab) + LuaPoint("handle", grab + Vector3(0.0f, 0.6f, 0.0f)) +
                      LuaPoint("raised", grab + Vector3(0.0f, 2.1f, 0.0f)),
                  R"lua(
    return {
        ClickButton(name .. '-tool', 'stringPullTool'),
        HandClickOn(name .. '-fasten', grab),
        HandDragInModel(name .. '-drag', handle, raised),
        UntilBone(73590, 4, function(x, y, z) return y > 0.9 end, 60),
    }
)lua")));
    ExpectKeptTwice(
        "stringPullTool", 4, [](const Vector3& before, const Vector3& after) { return after.y - before.y; },
        "the string bent the hose up");
}

// Click pull worked by the hand: the hose's last bone grabbed and carried up by the pointer
// alone. A click on the select tool's button ends the pull and keeps where the hose went, one
// step of the history; so does Return.
TEST_F(KivmakerPhysicsToolsGuiTest, AClickPullIsKeptByAnotherToolsButtonAndByReturn)
{
    const Vector3 grab = HoseAndBeam::BoneTop(7);
    ASSERT_NO_FATAL_FAILURE(RunPhysicsSession(
        WriteStartModel(HoseAndBeam::Bricks()),
        KeptTwice(LuaPoint("grab", grab) + LuaPoint("carried", grab + Vector3(0.0f, 1.5f, 0.0f)), R"lua(
    return {
        ClickButton(name .. '-tool', 'clickPullTool'),
        HandClickOn(name .. '-grab', grab),
        HandTo(name .. '-carry', carried),
        UntilBone(73590, 7, function(x, y, z) return y > 0.9 end, 60),
    }
)lua")));
    ExpectKeptTwice(
        "clickPullTool", 7, [](const Vector3& before, const Vector3& after) { return (after - before).GetLength(); },
        "the carried bone stays where the pull took it");
}

} // namespace BuildingSession
} // namespace VARO
