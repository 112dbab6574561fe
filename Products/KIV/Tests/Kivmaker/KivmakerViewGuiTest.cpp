/*
 * Drives the building view through scripted Lua steps and then checks from C++ what the camera,
 * the bricks and the picture did. Each test writes a start model, joins its own steps to the
 * helpers in Session() and hands the script to RunSession. The steps write text lines with Say and
 * take pictures with Look; afterwards the checks read these from report and looks, so RunSession
 * has to finish first. The first word of a line decides who reads it: Cameras() takes "camera"
 * lines and Numbers() takes the kind it is given, so the Lua formats and the C++ parsing must
 * change together.
 */
#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace VARO {
namespace BuildingSession {

// The building view's camera and the move tool in the real program: the secondary button pans
// with Shift, focuses on the brick it clicks and orbits about it; the camera control frames
// the model; the move tool's gizmo is drawn and its handles move bricks by whole studs.
class KivmakerViewGuiTest : public KivmakerBuildingGuiTest
{
protected:
    // The base set-up runs first, so what is assigned after it stands over whatever it chose.
    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    // What every drive here uses: points of the model on screen, drags with either button,
    // and the camera and bricks written to the report.
    static std::string Session(const std::string& steps)
    {
        // The helpers come before the steps in one chunk, so their locals are in scope there.
        // DragBy and DragAlong return eight steps each: a press, six moves and a release where the
        // last move ended. DragBy calls where() only when the press runs, and DragAlong projects
        // its model points anew in each step, so both follow the view as it is then. SayOnScreen
        // writes -1 for a point without a screen position, and FirstBoneOf reads only the first
        // line of the given design.
        return std::string(R"lua(
local SECONDARY = 1
local SHIFT = 2
local function Screen(point)
    local left, top = view:GetWindowPosition()
    local sx, sy = view:GetScreenPoint(point[1], point[2], point[3])
    return left + sx, top + sy
end
local function Plus(a, b) return { a[1] + b[1], a[2] + b[2], a[3] + b[3] } end
-- A drag of dx, dy pixels in six moves from the view's own point that where() gives.
local function DragBy(where, dx, dy, button, modifiers)
    local x, y = 0, 0
    local steps = { function() x, y = where() view:PressPointer(x, y, button, modifiers) end }
    for i = 1, 6 do
        table.insert(steps, function() view:MovePointer(x + dx * i / 6, y + dy * i / 6) end)
    end
    table.insert(steps, function() view:ReleasePointer(x + dx, y + dy, button) end)
    return steps
end
-- A drag from one point of the model to another, in window coordinates.
local function DragAlong(from, to)
    local steps = { function() view:PressPointer(InView(Screen(from))) end }
    for i = 1, 6 do
        table.insert(steps, function()
            local t = i / 6
            view:MovePointer(InView(Screen({ from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t,
                                              from[3] + (to[3] - from[3]) * t })))
        end)
    end
    table.insert(steps, function() view:ReleasePointer(InView(Screen(to))) end)
    return steps
end
local function SayCamera(name)
    return function()
        Say(string.format('camera %s %.4f %.4f %.4f %.4f %.4f %.4f', name, view:GetCameraPlace()))
    end
end
local function SayOnScreen(name, point)
    return function()
        local width, height = view:GetSize()
        local x, y = view:GetScreenPoint(point[1], point[2], point[3])
        Say(string.format('screen %s %.1f %.1f %d %d', name, x or -1, y or -1, width, height))
    end
end
local function FirstBoneOf(design)
    for line in view:DescribeModel():gmatch('[^\n]+') do
        if line:find('^brick ' .. design .. ' ') then
            local numbers = {}
            for number in line:match(' at (.*)$'):gmatch('[-%d.]+') do
                table.insert(numbers, tonumber(number))
            end
            return numbers[13], numbers[14], numbers[15]
        end
    end
end
)lua") + steps;
    }

    // Eye and target stand in the order in which a line gives them: "camera start 1 2 3 0 0 0" has
    // its eye at (1, 2, 3) and looks at the origin.
    struct Camera
    {
        Vector3 eye;
        Vector3 target;
    };

    // A later line with the same name replaces the earlier one, so a script must give each camera
    // a name of its own or the tests' size checks fail.
    std::map<std::string, Camera> Cameras() const
    {
        std::map<std::string, Camera> cameras;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string word;
            std::string name;
            Camera camera;
            // All six numbers must parse, so "control atStart true true" drops out at its first
            // value. The word still has to be compared, because a line such as "handles gizmo"
            // carries six numbers too.
            if (words >> word >> name >> camera.eye.x >> camera.eye.y >> camera.eye.z >> camera.target.x >>
                    camera.target.y >> camera.target.z &&
                word == "camera")
                cameras[name] = camera;
        }
        return cameras;
    }

    // Lines "<word> <name> <numbers...>" of the report, by name.
    std::map<std::string, std::vector<float>> Numbers(const std::string& kind) const
    {
        std::map<std::string, std::vector<float>> found;
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string word;
            std::string name;
            if (!(words >> word >> name) || word != kind)
                continue;
            // The entry is made before any number is read, so a name can be found with an empty
            // list; callers check the list's size as well. A repeated name appends to the same
            // list, which that size check also catches.
            std::vector<float>& numbers = found[name];
            // Reading ends at the first word that is not a number, or at the end of the line.
            for (float value = 0.0f; words >> value;)
                numbers.push_back(value);
        }
        return found;
    }

    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).GetLength(); }
};

TEST_F(KivmakerViewGuiTest, ShiftDragPansTheControlFramesAndASecondaryClickGivesTheCameraItsTarget)
{
    // A red brick at the origin and a blue one well off to the side, where the camera does not
    // look at first.
    const std::string model = WriteStartModel({{kBrick2x4, Matrix3D(), kRed}, {kBrick2x4, At(4.0f, 0.0f, 4.0f), kBlue}});
    // The twenty orbit drags go 40 pixels sideways each, while their vertical part runs 0, 12, -12
    // and over again. The tilt thus stays within 12 pixels of travel from where it began, and the
    // sideways turns add up to 800 pixels.
    ASSERT_NO_FATAL_FAILURE(RunSession(model, Session(R"lua(
local blue = { 4.0, 0.48, 4.0 }
local steps = { SayCamera('start') }
-- On the ground left of the bricks, so the drags grab no brick.
local function Ground()
    local width, height = view:GetSize()
    return width * 0.2, height * 0.85
end
for _, step in ipairs(DragBy(Ground, 60, -30, SECONDARY, SHIFT)) do table.insert(steps, step) end
table.insert(steps, SayCamera('panned'))
table.insert(steps, function() ClickControl(editMode.cameraControl.reset) end)
table.insert(steps, SayCamera('reset'))
local function SayControlShown(name)
    return function()
        local command = kiv.commands.showHideCameraControl
        Say(string.format('control %s %s %s', name, tostring(editMode.cameraControl:GetVisible()),
                          tostring(command:GetToggled())))
    end
end
table.insert(steps, SayControlShown('atStart'))
table.insert(steps, function() kiv.commands.showHideCameraControl:Do() end)
table.insert(steps, SayControlShown('hidden'))
table.insert(steps, function() kiv.commands.showHideCameraControl:Do() end)
table.insert(steps, SayControlShown('shownAgain'))
table.insert(steps, function() local vx, vy = InView(Screen(blue)) view:ClickPointer(vx, vy, SECONDARY) end)
table.insert(steps, SayCamera('focused'))
for turn = 1, 20 do
    for _, step in ipairs(DragBy(Ground, 40, (turn % 3 - 1) * 12, SECONDARY)) do table.insert(steps, step) end
    table.insert(steps, SayOnScreen('orbit' .. turn, blue))
end
table.insert(steps, SayCamera('orbited'))
return steps
)lua")));

    const std::map<std::string, Camera> cameras = Cameras();
    // One entry for each SayCamera step: start, panned, reset, focused and orbited. Stopping here
    // keeps the at() calls below from throwing on a missing name.
    ASSERT_EQ(cameras.size(), 5u) << report;
    const Camera& start = cameras.at("start");
    const Camera& panned = cameras.at("panned");
    // Panning carries eye and target along together: the view turns no way.
    EXPECT_GT(Distance(panned.target, start.target), 0.3f) << "a Shift drag with the secondary button pans";
    // The offset from target to eye is the same before and after a pure pan, whereas an orbit
    // changes its direction and a zoom its length.
    EXPECT_LT(Distance(panned.eye - panned.target, start.eye - start.target), 0.01f) << "and does not orbit";

    const Camera& reset = cameras.at("reset");
    EXPECT_LT(Distance(reset.target, start.target), 0.02f) << "the control's reset frames the model as at start";
    EXPECT_LT(Distance(reset.eye, start.eye), 0.05f);

    // Its command shows and hides it, toggled while it shows.
    for (const char* line : {"control atStart true true", "control hidden false false", "control shownAgain true true"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

    const Camera& focused = cameras.at("focused");
    const Vector3 blueCentre(4.0f, 0.48f, 4.0f);
    // The red brick lies about 5.66 units from the blue one, so a target left there is far outside
    // the tolerance.
    EXPECT_LT(Distance(focused.target, blueCentre), 0.3f) << "the clicked brick is the camera's target";

    const std::map<std::string, std::vector<float>> orbits = Numbers("screen");
    // Every turn reports under its own name, orbit1 to orbit20, so a smaller count means that a
    // step's line is absent.
    ASSERT_EQ(orbits.size(), 20u) << report;
    for (const auto& [name, numbers] : orbits)
    {
        SCOPED_TRACE(name);
        ASSERT_EQ(numbers.size(), 4u);
        // Turning about the brick keeps it where the view looks: in its middle.
        EXPECT_NEAR(numbers[0], numbers[2] / 2.0f, 40.0f);
        // The numbers are x, y, width and height. In a view 600 pixels high the brick must stay
        // between 260 and 340.
        EXPECT_NEAR(numbers[1], numbers[3] / 2.0f, 40.0f);
    }
    const Camera& orbited = cameras.at("orbited");
    // The click has already centred the brick, so drags that did nothing would pass the checks
    // above; this one demands that the eye really travelled.
    EXPECT_GT(Distance(orbited.eye, focused.eye), 1.0f) << "the drags orbited";
}

// The same drag with the secondary button, made by the mouse through the window system: once
// with every move at once (many in one frame, as when frames come slowly) and once a move every
// few frames. Each turns the camera by the pointer's travel, 0.005 a pixel: 200 pixels, 1 radian.
TEST_F(KivmakerViewGuiTest, TheSameOrbitDragTurnsTheSameAngleAtAnyFrameRate)
{
    const std::string model = WriteStartModel({{kBrick2x4, Matrix3D(), kRed}});
    // The hand-step helper goes in front because the steps call HandDrag, which Session() does not
    // define. Ground adds the view's window position here, unlike in the first test, where DragBy
    // wants the view's own points. ResetCamera runs before each pace, so both drags begin from the
    // same camera.
    ASSERT_NO_FATAL_FAILURE(RunSession(model, std::string(Testing::kHandStepHelper) + Session(R"lua(
-- On the ground left of the brick, so the drags grab no brick.
local function Ground()
    local left, top = view:GetWindowPosition()
    local width, height = view:GetSize()
    return left + width * 0.2, top + height * 0.85
end
local steps = {}
for _, pace in ipairs({ 0, 25 }) do
    local name = 'paced' .. pace
    table.insert(steps, function() view:ResetCamera() end)
    table.insert(steps, SayCamera(name .. 'Before'))
    table.insert(steps, HandDrag(name, Ground, 2, 0, 100, 3, pace))
    table.insert(steps, Wait(1))
    table.insert(steps, SayCamera(name))
end
return steps
)lua")));

    const std::map<std::string, Camera> cameras = Cameras();
    // Two paces, each with a camera before and after its drag.
    ASSERT_EQ(cameras.size(), 4u) << report;
    // How far and which way the eye turned about the target, seen from above.
    const auto turned = [&](const std::string& name) {
        const Camera& before = cameras.at(name + "Before");
        const Camera& after = cameras.at(name);
        const Vector3 from = before.eye - before.target;
        const Vector3 to = after.eye - after.target;
        const float angle = std::atan2(to.z, to.x) - std::atan2(from.z, from.x);
        // The difference of two atan2 angles can jump by a full turn where the angle wraps. From
        // 3.0 to -2.28 it is -5.28, and the remainder folds that to about 1.0. This is unambiguous
        // for turns of less than half a circle, as here.
        return std::remainder(angle, 2.0f * 3.14159265f);
    };
    const float burst = turned("paced0");
    const float paced = turned("paced25");
    EXPECT_NEAR(std::abs(burst), 1.0f, 0.03f) << "every move at once";
    EXPECT_NEAR(std::abs(paced), 1.0f, 0.03f) << "a move every few frames";
    // The two checks above ignore the sign, so turns of 1 and -1 would both pass them; compared
    // with their signs they differ by 2 and fail.
    EXPECT_NEAR(burst, paced, 0.03f) << "the same way";
}

TEST_F(KivmakerViewGuiTest, MoveDrawsItsGizmoAndAHandleMovesTheBrickTwoStudsAsOneUndoStep)
{
    // A white brick on a blue plate: the gizmo's red and green axes stand out on the brick, also
    // where they show half through it.
    const std::string model =
        WriteStartModel({{kPlate6x6, Matrix3D(), kBlue}, {kBrick2x4, At(0.0f, kPlateHeight, 0.0f), kWhite}});
    // The gizmo's screen points are reported in the step just before the picture is taken, and
    // both come before the handle drag, so they describe the same state. The drag then runs from
    // 0.5 to 2.1 along X, 1.6 units in all, starting on the handle rather than at the gizmo's
    // centre. All steps go into one UndoableEdit, whose records are checked below.
    ASSERT_NO_FATAL_FAILURE(RunSession(model, Session(R"lua(
local top = { 0.0, 1.28, 0.0 }
local steps = {}
local editSteps = {
    function() ClickControl(editMode.toolbar.moveTool) end,
    -- A press on the brick and a short drag take it up and show the gizmo at the press.
    function() local x, y = Screen(top) view:PressPointer(InView(x, y)) end,
    function() local x, y = Screen(top) view:MovePointer(InView(x + 3, y + 3)) end,
    function() local x, y = Screen(top) view:MovePointer(InView(x + 6, y + 6)) end,
    function() local x, y = Screen(top) view:ReleasePointer(InView(x + 6, y + 6)) end,
    function()
        local gx, gy = Screen(top)
        local xx, xy = Screen(Plus(top, { 1, 0, 0 }))
        local yx, yy = Screen(Plus(top, { 0, 1, 0 }))
        Say(string.format('handles gizmo %.1f %.1f %.1f %.1f %.1f %.1f', gx, gy, xx, xy, yx, yy))
    end,
    Look('gizmo'),
}
for _, step in ipairs(DragAlong(Plus(top, { 0.5, 0, 0 }), Plus(top, { 2.1, 0, 0 }))) do table.insert(editSteps, step) end
table.insert(editSteps, function() ClickControl(editMode.toolbar.singleSelectionTool) end)
table.insert(editSteps, function() Say(string.format('brick moved %.3f %.3f %.3f', FirstBoneOf(3001))) end)
return UndoableEdit('move', editSteps)
)lua")));

    ExpectUndoableEdit(Records(), "move");
    const std::map<std::string, std::vector<float>> bricks = Numbers("brick");
    ASSERT_EQ(bricks.count("moved"), 1u) << report;
    const std::vector<float>& moved = bricks.at("moved");
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_NEAR(moved[0], 2.0f * kStudPitch, 0.01f) << "two studs along the X handle";
    // Height and depth must be as in the start model, which shows that the handle held the brick
    // to its axis.
    EXPECT_NEAR(moved[1], kPlateHeight, 0.01f);
    EXPECT_NEAR(moved[2], 0.0f, 0.01f);

    // The gizmo as the user sees it: red along the X handle, green along the Y handle.
    ASSERT_EQ(looks.count("gizmo"), 1u) << report;
    const Look& look = looks.at("gizmo");
    // The window's picture has the menu bar above the interface's root.
    const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
    const std::map<std::string, std::vector<float>> handleLines = Numbers("handles");
    ASSERT_EQ(handleLines.count("gizmo"), 1u) << report;
    const std::vector<float>& handles = handleLines.at("gizmo");
    // Three screen points: the gizmo's centre, then one unit along X and one along Y from it.
    ASSERT_EQ(handles.size(), 6u);
    // Takes 13 samples from 0.2 to 0.8 of the way, leaving out the centre, where the axes meet,
    // and the far end. For a line from x 100 to 200 they lie at 120, 125 and so on up to 180.
    const auto countAlong = [&](float toX, float toY, auto isColour) {
        int count = 0;
        for (int step = 4; step <= 16; ++step)
        {
            const float t = step / 20.0f;
            const int cx = static_cast<int>(handles[0] + (toX - handles[0]) * t);
            // Screen() has already added the view's position in the window, so only the menu bar
            // is missing, and only in y.
            const int cy = static_cast<int>(handles[1] + (toY - handles[1]) * t) + menuBar;
            bool seen = false;
            // A sample counts once if any pixel in the 5 by 5 square around it matches, which
            // allows for rounding and for a thin line.
            for (int dy = -2; dy <= 2 && !seen; ++dy)
                for (int dx = -2; dx <= 2 && !seen; ++dx)
                    seen = look.picture.rect().contains(cx + dx, cy + dy) &&
                           isColour(QColor(look.picture.pixel(cx + dx, cy + dy)));
            count += seen ? 1 : 0;
        }
        return count;
    };
    // The margin asks for a clear hue, not just brightness: white gives 0, while (200, 120, 110)
    // gives 80 and counts.
    const int red = countAlong(handles[2], handles[3],
                               [](QColor c) { return c.red() - std::max(c.green(), c.blue()) > 60; });
    const int green = countAlong(handles[4], handles[5],
                                 [](QColor c) { return c.green() - std::max(c.red(), c.blue()) > 60; });
    // Up to three of the 13 samples may miss.
    EXPECT_GE(red, 10) << "the X handle is drawn";
    EXPECT_GE(green, 10) << "the Y handle is drawn";
}

TEST_F(KivmakerViewGuiTest, ACarriedBrickThatFitsNowhereStaysDrawnHalfTransparentUnderThePointer)
{
    const std::string model = WriteStartModel();
    // Pasting puts the copy on the pointer. The view is tilted before the pointer moves, and the
    // pointer goes to a neighbouring pixel first, so the last move is a real change of position.
    ASSERT_NO_FATAL_FAILURE(RunSession(model, Session(R"lua(
local function SkyPoint()
    local width = view:GetSize()
    local left, top = view:GetWindowPosition()
    return left + width * 0.6, top + 60
end
return {
    function() commands.selectAll:Do() commands.copy:Do() commands.paste:Do() end,
    -- Low over the floor, so the sky shows above the brick.
    function() view:RotateUpDown(0.45) end,
    function() local x, y = SkyPoint() MoveTo(x + 1, y) end,
    function() MoveTo(SkyPoint()) end,
    Wait(1),
    function()
        local x, y = SkyPoint()
        Say(string.format('pointer sky %.1f %.1f', InView(x, y)))
    end,
    Look('sky'),
}
)lua")));

    ASSERT_EQ(looks.count("sky"), 1u) << report;
    const Look& look = looks.at("sky");
    const std::map<std::string, std::vector<float>> pointers = Numbers("pointer");
    ASSERT_EQ(pointers.count("sky"), 1u) << report;
    const std::vector<float>& pointer = pointers.at("sky");
    ASSERT_EQ(pointer.size(), 2u);
    const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
    // InView() gave the pointer in the view's own coordinates, so the view's corner is added here,
    // unlike for the gizmo's points in the test before.
    const int x = look.view.x() + static_cast<int>(pointer[0]);
    const int y = look.view.y() + static_cast<int>(pointer[1]) + menuBar;
    // Under the pointer, the red brick over the pale sky: red, with the sky showing through
    // (where its faces lie over each other the red is deeper).
    int halfRed = 0;
    for (int dy = 4; dy <= 80; ++dy)
    {
        for (int dx = -40; dx <= 40; ++dx)
        {
            // The searched area may reach past the picture's edge, where there is no pixel to
            // read.
            if (!look.picture.rect().contains(x + dx, y + dy))
                continue;
            const QColor c(look.picture.pixel(x + dx, y + dy));
            // Both halves are needed. Pale sky such as (200, 220, 240) has no surplus of red, and
            // a solid red such as (200, 30, 30) has too little green and blue; a blend such as
            // (210, 125, 135) passes both.
            if (c.red() - std::max(c.green(), c.blue()) > 40 && std::min(c.green(), c.blue()) > 50)
                ++halfRed;
        }
    }
    // The area holds 77 rows of 81 pixels, 6237 in all, so the brick needs to fill only a small
    // part of it.
    EXPECT_GT(halfRed, 150) << "the carried brick hangs under the pointer, half transparent";
}

} // namespace BuildingSession
} // namespace VARO
