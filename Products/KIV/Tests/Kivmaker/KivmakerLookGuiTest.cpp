#include "BuildingSession.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

// What a new user sees in the real program with its default preferences and its smallest
// window: tooltips under the pointer, tools that act on what they say, bricks that stand apart
// from their neighbours and panels that keep clear of each other.

namespace VARO {
namespace LookSession {

using BuildingSession::KivmakerBuildingGuiTest;

constexpr u32 kBrick2x4 = 3001;
constexpr u32 kTorso = 3814;
constexpr u32 kTorsoWithArms = 76382;
constexpr u32 kArmRight = 3818;
constexpr u32 kArmLeft = 3819;
constexpr u32 kHand = 3820;
constexpr u32 kPrintableTile2x2 = 3068;
constexpr u32 kRed = 21;
constexpr u32 kBlue = 23;

// Script helpers besides the edit sessions' own: the rectangles of controls reported as
// "rect <name> <x> <y> <width> <height>" in window coordinates, and the pointer put on controls.
constexpr const char* kLookHelpers = R"lua(
local function ControlCentre(control)
    local x, y = view:GetWindowPosition(control)
    local width, height = control:GetSize()
    return x + width / 2, y + height / 2
end
local function SayRect(name, control)
    local x, y = view:GetWindowPosition(control)
    local width, height = control:GetSize()
    Say(string.format('rect %s %d %d %d %d', name, x, y, width, height))
end
local function SayRoot()
    local width, height = KIV.controlManager:GetBackground():GetSize()
    Say(string.format('rect root 0 0 %d %d', width, height))
end
-- The control is looked up when the step runs: the screen is built after the scripts are read.
local function HoverOn(name, find)
    return function()
        local control = find()
        assert(control ~= nil, name .. ' is not shown')
        MoveTo(ControlCentre(control))
        local x, y = ControlCentre(control)
        Say(string.format('pointer %s %d %d', name, x, y))
    end
end
)lua";

// The rectangles and points the driver reported, by name.
struct Reported
{
    std::map<std::string, QRect> rects;
    std::map<std::string, QPoint> pointers;
};

Reported ReadReported(const std::string& report)
{
    Reported reported;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string kind, name;
        int x = 0, y = 0, width = 0, height = 0;
        if (!(words >> kind >> name))
            continue;
        if (kind == "rect" && words >> x >> y >> width >> height)
            reported.rects[name] = QRect(x, y, width, height);
        else if (kind == "pointer" && words >> x >> y)
            reported.pointers[name] = QPoint(x, y);
    }
    return reported;
}

// Pixels of the area that differ between the pictures and are dark enough to be text.
int NewInkPixels(const QImage& before, const QImage& after, const QRect& area)
{
    const QRect inside = area.intersected(before.rect()).intersected(after.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += after.pixel(x, y) != before.pixel(x, y) && QColor(after.pixel(x, y)).lightness() < 110
                         ? 1
                         : 0;
    return count;
}

class KivmakerLookGuiTest : public KivmakerBuildingGuiTest
{
protected:
    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
        Testing::InstallShippedPalettes(home.Native(), KIVMAKER_ASSETS);
    }

    void RunLookSession(const std::vector<StartBrick>& bricks, const std::string& steps)
    {
        ASSERT_NO_FATAL_FAILURE(
            RunSession(WriteStartModel(bricks),
                       std::string(BuildingSession::kEditSessionHelpers) + kLookHelpers + steps));
        reported = ReadReported(report);
        for (const auto& [name, look] : looks)
            ASSERT_FALSE(look.picture.isNull()) << "the window was read for " << name;
    }

    const Look& LookAt(const std::string& name) const
    {
        const auto found = looks.find(name);
        EXPECT_NE(found, looks.end()) << name << "\n" << report;
        static const Look none;
        return found != looks.end() ? found->second : none;
    }

    // How far the window's picture starts above the interface's root: the menu bar.
    static int MenuBarOf(const Look& look)
    {
        return look.picture.height() - (look.view.y() + look.view.height());
    }

    // Keeps the pictures for a person to look at when KIVMAKER_LOOK_PICTURES names a folder.
    void KeepPictures(const std::string& prefix) const
    {
        const char* folder = std::getenv("KIVMAKER_LOOK_PICTURES");
        if (folder == nullptr)
            return;
        for (const auto& [name, look] : looks)
        {
            std::string file = prefix + "-" + name + ".png";
            std::replace(file.begin(), file.end(), ' ', '-');
            look.picture.save(QString::fromStdString(std::string(folder) + "/" + file));
        }
    }

    Reported reported;
};

// With the default preferences every tool button, the paint buttons among them, and the palette's
// filter buttons show their short tooltip as soon as the pointer is over them, drawn over every
// control; it goes when the pointer leaves.
TEST_F(KivmakerLookGuiTest, AHoveredButtonShowsItsTooltipAtOnceAndLeavingTakesItAway)
{
    ASSERT_NO_FATAL_FAILURE(RunLookSession({{kBrick2x4, BuildingSession::At(0.0f, 0.0f, 0.0f), kRed}}, R"lua(
local function Tool(name) return function() return editMode.toolbar[name] end end
local function Filter(name) return function() return editMode.palette.filterBar[name] end end
return {
    function() MoveTo(WindowCentre()) end,
    Wait(1),
    Look('plain'),
    HoverOn('select', Tool('singleSelectionTool')),
    Look('select'),
    HoverOn('bucket', Tool('paintBucketTool')),
    Look('bucket'),
    HoverOn('material', Tool('materialTool')),
    Look('material'),
    HoverOn('bags', Filter('bagsButton')),
    Look('bags'),
    HoverOn('colours', Filter('colorsButton')),
    Look('colours'),
    function()
        local x, y = KIV.brickPaletteControl:GetMainGroupPosition(3001)
        assert(x ~= nil, 'the bricks group is not shown')
        MoveTo(x, y)
        Say(string.format('pointer group %d %d', x, y))
    end,
    Look('group'),
    function() MoveTo(WindowCentre()) end,
    Look('left'),
}
)lua"));
    KeepPictures("tooltips");
    const Look& plain = LookAt("plain");
    const int menuBar = MenuBarOf(plain);
    for (const char* button : {"select", "bucket", "material", "bags", "colours", "group"})
    {
        SCOPED_TRACE(button);
        ASSERT_EQ(reported.pointers.count(button), 1u) << report;
        const QPoint pointer = reported.pointers[button] + QPoint(0, menuBar);
        // The tooltip starts 20 below the pointer; its text is dark on a light frame.
        const QRect under(pointer.x() - 30, pointer.y() + 18, 220, 30);
        EXPECT_GT(NewInkPixels(plain.picture, LookAt(button).picture, under), 25);
    }
    const QPoint select = reported.pointers["select"] + QPoint(0, menuBar);
    EXPECT_LT(
        NewInkPixels(plain.picture, LookAt("left").picture, QRect(select.x() - 30, select.y() + 18, 220, 30)),
        5)
        << "the tooltip goes with the pointer";
}

// The decoration tool on a figure's torso and on a printable tile: a click on the printable face
// opens the chooser of its prints; a click on the tile's plain side opens nothing.
TEST_F(KivmakerLookGuiTest, DecorateOpensTheChooserOnATorsoAndOnAPrintableTile)
{
    // The torso as the palette hands it out, with its arms and hands, beside the tile.
    const Vector3 torsoAt(-1.2f, 0.0f, 0.0f);
    // The arms hang from the torso's arm holes, tilted out about z; the hands sit at the
    // wrists, turned down along the forearms.
    const auto placed = [&](const Vector3& offset, float aboutZ, float aboutX) {
        Matrix3D out;
        out.SetRotationZ(aboutZ);
        Matrix3D down;
        down.SetRotationX(aboutX);
        Matrix3D placement = out * down;
        placement.SetTranslation(torsoAt + offset);
        return placement;
    };
    const float armTilt = 9.782f * std::numbers::pi_v<float> / 180.0f;
    const float handTilt = -std::numbers::pi_v<float> / 4.0f;
    const StartBrick torso{kTorsoWithArms,
                           placed(Vector3(), 0.0f, 0.0f),
                           kRed,
                           {{kTorso, placed(Vector3(), 0.0f, 0.0f)},
                            {kArmRight, placed(Vector3(-0.62208f, 0.92f, 0.0f), -armTilt, 0.0f)},
                            {kArmLeft, placed(Vector3(0.62208f, 0.92f, 0.0f), armTilt, 0.0f)},
                            {kHand, placed(Vector3(-0.974063f, 0.055676f, 0.636418f), -armTilt, handTilt)},
                            {kHand, placed(Vector3(0.974063f, 0.055676f, 0.636418f), armTilt, handTilt)}}};
    ASSERT_NO_FATAL_FAILURE(
        RunLookSession({torso, {kPrintableTile2x2, BuildingSession::At(1.2f, 0.0f, 0.0f), kRed}},
                       R"lua(
-- The torso's front print face, turned as the model stands, and the tile's top.
local torsoFront = { -1.2, 0.64, 0.301 }
local tileTop = { 1.2, 0.33, 0 }
local tileSide = { 1.2, 0.16, 0.8 }
local function Chooser(name)
    return function() Say('chooser ' .. name .. ' ' .. tostring(view:GetDecorationItemPosition(0) ~= nil)) end
end
local function Away()
    -- Another tool closes the chooser; the decoration tool comes back for the next face.
    return function() ClickControl(editMode.toolbar.singleSelectionTool) end
end
local function Decorate() return function() ClickControl(editMode.toolbar.decorationTool) end end
return {
    Decorate(),
    function() MoveTo(Screen(torsoFront[1], torsoFront[2], torsoFront[3])) end,
    Look('torsoHovered'),
    ClickOn(torsoFront),
    Chooser('torso'),
    Look('torsoChooser'),
    Away(), Decorate(),
    ClickOn(tileTop),
    Chooser('tile'),
    Away(), Decorate(),
    ClickOn(tileSide),
    Chooser('plain side'),
}
)lua"));
    KeepPictures("decorate");
    EXPECT_NE(report.find("chooser torso true"), std::string::npos) << report;
    EXPECT_NE(report.find("chooser tile true"), std::string::npos) << report;
    EXPECT_NE(report.find("chooser plain side false"), std::string::npos) << report;
}

// The paint bucket has a button of its own beside the colour-variant tool: the colour picker
// takes the blue brick's colour into the swatch, and the bucket paints the red brick's body with it.
TEST_F(KivmakerLookGuiTest, ThePaintBucketsButtonPaintsWithTheSwatchsColour)
{
    ASSERT_NO_FATAL_FAILURE(RunLookSession({{kBrick2x4, BuildingSession::At(0.0f, 0.0f, -1.6f), kRed},
                                            {kBrick2x4, BuildingSession::At(0.0f, 0.0f, 1.6f), kBlue}},
                                           R"lua(
local redTop = { 0.4, 0.961, -1.6 }
local blueTop = { 0.4, 0.961, 1.6 }
return Steps({
    function() ClickControl(editMode.toolbar.colorPickerTool) end,
    ClickOn(blueTop),
    function() ClickControl(editMode.toolbar.paintBucketTool) end,
    function() MoveTo(WindowCentre()) end,
    Look('bucketPressed'),
}, UndoableEdit('painted', { ClickOn(redTop) }))
)lua"));
    KeepPictures("bucket");
    const std::map<std::string, Record> records = Records();
    ExpectUndoableEdit(records, "painted");
    ASSERT_EQ(records.count("painted"), 1u) << report;
    // Both bricks blue now: the painted one's first material is the swatch's.
    const std::string& painted = records.at("painted").model;
    std::size_t blue = 0;
    for (std::size_t at = painted.find("materials " + std::to_string(kBlue)); at != std::string::npos;
         at = painted.find("materials " + std::to_string(kBlue), at + 1))
        ++blue;
    EXPECT_EQ(blue, 2u) << painted;
}

// The lightness of a picture along the line from one point to another.
std::vector<int> LightnessAlong(const QImage& picture, QPointF from, QPointF to)
{
    std::vector<int> values;
    const int steps = static_cast<int>(std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())));
    for (int step = 0; step <= steps; ++step)
    {
        const QPointF at = from + (to - from) * (steps > 0 ? double(step) / steps : 0.0);
        const QPoint pixel(static_cast<int>(std::lround(at.x())), static_cast<int>(std::lround(at.y())));
        if (picture.valid(pixel))
            values.push_back(QColor(picture.pixel(pixel)).lightness());
    }
    return values;
}

// A wall of blue bricks with the default preferences: where two bricks meet, side by side or
// one on the other, a line darker than their faces shows.
TEST_F(KivmakerLookGuiTest, TwoSameColouredBricksSideBySideShowADarkerLineBetweenThem)
{
    std::vector<StartBrick> wall;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            wall.push_back({kBrick2x4,
                            BuildingSession::At(0.0f, 0.96f * row, 3.2f * column - 3.2f + (row % 2) * 1.6f),
                            kBlue});
    ASSERT_NO_FATAL_FAILURE(RunLookSession(wall, R"lua(
local function SayPoint(name, x, y, z)
    local sx, sy = Screen(x, y, z)
    Say(string.format('pointer %s %d %d', name, sx, sy))
end
return {
    function() MoveTo(0, 0) end,
    function()
        -- The bricks run along z. Across the meeting of two lower bricks on the long face the
        -- camera sees (x = 0.8), the seam at z = -1.6; and up across the meeting of the lower
        -- and middle rows, away from the seams between the bricks of a row.
        SayPoint('frontLeft', 0.8, 0.48, -2.1)
        SayPoint('frontRight', 0.8, 0.48, -1.1)
        SayPoint('rowsLow', 0.8, 0.6, -2.4)
        SayPoint('rowsHigh', 0.8, 1.3, -2.4)
    end,
    Look('wall'),
}
)lua"));
    KeepPictures("wall");
    const Look& wall_ = LookAt("wall");
    const int menuBar = MenuBarOf(wall_);
    const auto point = [&](const char* name) {
        EXPECT_EQ(reported.pointers.count(name), 1u) << name << "\n" << report;
        return QPointF(reported.pointers[name] + QPoint(0, menuBar));
    };
    const std::pair<const char*, const char*> crossings[] = {{"frontLeft", "frontRight"},
                                                             {"rowsLow", "rowsHigh"}};
    for (const auto& [from, to] : crossings)
    {
        SCOPED_TRACE(from);
        const std::vector<int> line = LightnessAlong(wall_.picture, point(from), point(to));
        ASSERT_GT(line.size(), 10u);
        // The face on either side, and the darkest point between.
        const int face = std::min(line.front(), line.back());
        const int darkest = *std::min_element(line.begin(), line.end());
        EXPECT_LT(darkest, face * 85 / 100) << "face " << face << " darkest " << darkest;
    }
}

// A brick seen from as far as the camera goes covers a few pixels: it is drawn there in its
// colour, inside the outline its corners make on the screen, as it is close up.
TEST_F(KivmakerLookGuiTest, ABrickSeenFromAfarStillShowsInItsColourWhereItStands)
{
    ASSERT_NO_FATAL_FAILURE(RunLookSession({{kBrick2x4, BuildingSession::At(0.0f, 0.0f, 0.0f), kRed}}, R"lua(
local function SayCorners(prefix)
    return function()
        local n = 0
        for _, x in ipairs({-0.8, 0.8}) do
            for _, y in ipairs({0.0, 1.13}) do
                for _, z in ipairs({-1.6, 1.6}) do
                    n = n + 1
                    local sx, sy = Screen(x, y, z)
                    Say(string.format('pointer %s%d %d %d', prefix, n, sx, sy))
                end
            end
        end
    end
end
local function Distance()
    local px, py, pz, tx, ty, tz = view:GetCameraPlace()
    return math.sqrt((px - tx) ^ 2 + (py - ty) ^ 2 + (pz - tz) ^ 2)
end
return {
    function() MoveTo(0, 0) end,
    SayCorners('near'),
    Look('near'),
    function()
        for _ = 1, 1000 do
            local before = Distance()
            view:ZoomInOut(-20)
            if Distance() <= before then break end
        end
        Say(string.format('distance %.1f', Distance()))
    end,
    SayCorners('far'),
    Look('far'),
}
)lua"));
    KeepPictures("afar");
    for (const char* name : {"near", "far"})
    {
        SCOPED_TRACE(name);
        const Look& look = LookAt(name);
        const int menuBar = MenuBarOf(look);
        QRect outline;
        for (int n = 1; n <= 8; ++n)
        {
            const std::string corner = name + std::to_string(n);
            ASSERT_EQ(reported.pointers.count(corner), 1u) << corner << "\n" << report;
            const QPoint point = reported.pointers[corner] + QPoint(0, menuBar);
            outline =
                outline.isNull() ? QRect(point, QSize(1, 1)) : outline.united(QRect(point, QSize(1, 1)));
        }
        // A pixel of slack for rounding either way.
        const QRect around = outline.adjusted(-2, -2, 2, 2);
        const QImage image = look.picture.convertToFormat(QImage::Format_RGB32);
        int inside = 0;
        int outside = 0;
        for (int y = look.view.top() + menuBar; y <= look.view.bottom() + menuBar; ++y)
        {
            for (int x = look.view.left(); x <= look.view.right(); ++x)
            {
                if (!image.valid(x, y))
                    continue;
                const QRgb pixel = image.pixel(x, y);
                if (qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40)
                    ++(around.contains(x, y) ? inside : outside);
            }
        }
        EXPECT_EQ(outside, 0) << "outline " << outline.x() << " " << outline.y() << " " << outline.width()
                              << " " << outline.height() << "\n"
                              << report;
        // Most of what the outline holds at either distance.
        EXPECT_GE(inside, outline.width() * outline.height() / 4)
            << "outline " << outline.width() << " x " << outline.height() << "\n"
            << report;
        EXPECT_GT(inside, 0);
    }
}

// The edit screen in the smallest window the program allows (1024 by 768, its first size): every
// tool button stands clear of the other panels, with the groups panel and the hinge tool's panel
// open as well; the colour grid of the toolbox swatch opens clear of the tool and document bars.
TEST_F(KivmakerLookGuiTest, InTheSmallestWindowEveryToolButtonAndPanelKeepsClearOfTheOthers)
{
    ASSERT_NO_FATAL_FAILURE(RunLookSession({{kBrick2x4, BuildingSession::At(0.0f, 0.0f, 0.0f), kRed}}, R"lua(
local function SayPanels()
    SayRoot()
    for index, item in ipairs(editMode.toolItems) do SayRect('tool' .. index, item) end
    SayRect('toolbar', editMode.toolbar)
    SayRect('document', editMode.documentToolbar)
    SayRect('palette', editMode.palette)
    if editMode.groupPanel:GetVisible() then SayRect('groups', editMode.groupPanel) end
    if editMode.hingePanel ~= nil and editMode.hingePanel:GetVisible() then SayRect('hinge', editMode.hingePanel) end
    local grid = KIV.controls.editMode.swatchGridControl
    if grid ~= nil and grid:GetVisible() then SayRect('colours', grid) end
end
return {
    function() editMode:HideStartHelp() editMode:ShowGroupPanel(true) end,
    function() ClickControl(editMode.toolbar.hingeTool) end,
    function() ClickControl(editMode.swatch) end,
    Wait(1),
    SayPanels,
    function() MoveTo(0, 0) end,
    Look('panels'),
}
)lua"));
    KeepPictures("layout");
    ASSERT_EQ(reported.rects.count("root"), 1u) << report;
    const QRect root = reported.rects["root"];
    EXPECT_EQ(root.width(), 1024);
    std::vector<std::string> tools;
    for (const auto& [name, rect] : reported.rects)
        if (name.rfind("tool", 0) == 0 && name != "toolbar")
            tools.push_back(name);
    EXPECT_GE(tools.size(), 16u) << report;
    const char* const panels[] = {"document", "palette", "groups", "hinge", "colours"};
    for (const char* panel : panels)
        EXPECT_EQ(reported.rects.count(panel), 1u) << panel << " is shown\n" << report;
    for (const std::string& tool : tools)
    {
        const QRect button = reported.rects[tool];
        EXPECT_TRUE(root.contains(button)) << tool;
        for (const char* panel : panels)
            EXPECT_FALSE(button.intersects(reported.rects[panel])) << tool << " under " << panel;
    }
    // The floating panels keep clear of one another.
    const char* const all[] = {"toolbar", "document", "palette", "groups", "hinge", "colours"};
    for (const char* first : all)
    {
        for (const char* second : all)
        {
            if (std::string(first) < second)
            {
                EXPECT_FALSE(reported.rects[first].intersects(reported.rects[second]))
                    << first << " and " << second;
            }
        }
    }
}

// A palette that runs past its area scrolls: the wheel moves its bricks and a thumb at its right
// shows where they stand; before the groups were opened nothing needed scrolling.
TEST_F(KivmakerLookGuiTest, AnOverflowingPaletteScrollsWithTheWheelAndShowsItsThumb)
{
    ASSERT_NO_FATAL_FAILURE(RunLookSession({{kBrick2x4, BuildingSession::At(0.0f, 0.0f, 0.0f), kRed}}, R"lua(
local function Palette() return KIV.brickPaletteControl end
local function SayScroll(when)
    return function()
        local _, y = Palette():GetPosition()
        Say(string.format('scroll %s %s %d', when, tostring(editMode.palette.scrollThumb:GetVisible()), y))
    end
end
local function OpenGroup(design)
    return function()
        local x, y = Palette():GetMainGroupPosition(design)
        assert(x ~= nil, 'the group of ' .. design .. ' is not shown')
        ClickAt(x, y)
    end
end
local function Wheel() editMode.palette.bricksArea:OnContentMouseWheel(Palette(), -1) end
return {
    SayScroll('closed'),
    OpenGroup(3001),
    OpenGroup(3023),
    function() MoveTo(WindowCentre()) end,
    function() Wheel() Wheel() Wheel() end,
    SayScroll('wheeled'),
    Look('scrolled'),
}
)lua"));
    KeepPictures("palette");
    EXPECT_NE(report.find("scroll closed false 0"), std::string::npos) << report;
    const std::size_t wheeled = report.find("scroll wheeled true -");
    EXPECT_NE(wheeled, std::string::npos) << report;
}

// A tooltip shown over the document bar is drawn over it: under the pointer on a document
// button, the tooltip's text darkens the bar where it hangs over it.
TEST_F(KivmakerLookGuiTest, ATooltipOverTheDocumentBarIsDrawnAboveIt)
{
    ASSERT_NO_FATAL_FAILURE(RunLookSession({{kBrick2x4, BuildingSession::At(0.0f, 0.0f, 0.0f), kRed}}, R"lua(
-- The pointer near the top of the button, so that the tooltip under it starts well inside the bar.
local function HoverNearTop(name, index)
    return function()
        local button = editMode.documentButtons[index]
        local x, y = view:GetWindowPosition(button)
        local width = button:GetSize()
        MoveTo(x + width / 2, y + 3)
        Say(string.format('pointer %s %d %d', name, x + width / 2, y + 3))
    end
end
return {
    function() editMode:HideStartHelp() MoveTo(WindowCentre()) end,
    Wait(1),
    function() SayRoot() SayRect('document', editMode.documentToolbar) end,
    Look('plain'),
    HoverNearTop('new', 1),
    Look('new'),
    HoverNearTop('save', 3),
    Look('save'),
}
)lua"));
    KeepPictures("document-tooltips");
    const int menuBar = MenuBarOf(LookAt("plain"));
    ASSERT_EQ(reported.rects.count("document"), 1u) << report;
    const QRect bar = reported.rects["document"].translated(0, menuBar);
    for (const char* button : {"new", "save"})
    {
        SCOPED_TRACE(button);
        ASSERT_EQ(reported.pointers.count(button), 1u) << report;
        const QPoint pointer = reported.pointers[button] + QPoint(0, menuBar);
        // The tooltip starts 20 below the pointer, over the hovered button's lower half and the
        // bar's lower rows: drawn above the bar, its text shows there; drawn under it, the bar
        // would hide it.
        const QRect overBar = QRect(bar.left(), pointer.y() + 19, bar.width(), 30).intersected(bar);
        ASSERT_GT(overBar.height(), 12) << "the tooltip hangs over the bar";
        EXPECT_GT(NewInkPixels(LookAt("plain").picture, LookAt(button).picture, overBar), 25);
    }
}

// The start help stands over the view's middle until building starts: a brick taken from the
// palette puts it away, and the brick is placed where it stood.
TEST_F(KivmakerLookGuiTest, TheStartHelpMakesWayForTheFirstBrickTakenFromThePalette)
{
    ASSERT_NO_FATAL_FAILURE(RunLookSession({{kBrick2x4, BuildingSession::At(0.0f, 0.0f, 0.0f), kRed}}, R"lua(
local function Palette() return KIV.brickPaletteControl end
local function SayHelp(when)
    return function() Say(string.format('help %s %s', when, tostring(editMode.startHelp:GetVisible()))) end
end
return {
    function() KIV.commands.editMode.new:Do() end,
    Wait(1),
    SayHelp('after new'),
    Look('help'),
    function() ClickControl(editMode.palette.filterBar.bagsButton) end,
    function()
        local x, y = Palette():GetBagItemPosition(KIV.controls.editMode.filterControlBox, 'KIV Starter Box')
        ClickAt(x, y)
    end,
    function()
        if Palette():GetItemPosition(3001, 23) == nil then ClickAt(Palette():GetMainGroupPosition(3001)) end
    end,
    SayHelp('before taking'),
    function() ClickAt(Palette():GetItemPosition(3001, 23)) end,
    function() local x, y = WindowCentre() MoveTo(x - 3, y - 3) end,
    function() MoveTo(WindowCentre()) end,
    SayHelp('carrying'),
    function() ClickAt(WindowCentre()) end,
    Wait(1),
    function() Record('placed') end,
    SayHelp('placed'),
    function() MoveTo(0, 0) end,
    Look('placed'),
}
)lua"));
    KeepPictures("start-help");
    EXPECT_NE(report.find("help after new true"), std::string::npos) << report;
    EXPECT_NE(report.find("help before taking true"), std::string::npos) << report;
    EXPECT_NE(report.find("help carrying false"), std::string::npos) << report;
    EXPECT_NE(report.find("help placed false"), std::string::npos) << report;
    const auto records = Records();
    ASSERT_EQ(records.count("placed"), 1u) << report;
    EXPECT_EQ(records.at("placed").undo, 1) << "the brick was placed";
}

} // namespace LookSession
} // namespace VARO
