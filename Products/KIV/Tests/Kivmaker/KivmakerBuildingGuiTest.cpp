#include "BuildingSession.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VARO {
namespace BuildingSession {

// A 2x2 tile of the shipped library whose top takes printed decorations, among them the
// chequered one.
constexpr u32 kPrintableTile2x2 = 3068;
constexpr u32 kCheckerDecoration = 90002;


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
    WaitForTheModel(),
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

// How many pixels of the square of the given half size around (x, y) are plainly blue.
int BluePixelsAround(const QImage& picture, int x, int y, int half)
{
    int blue = 0;
    for (int row = y - half; row <= y + half; ++row)
    {
        for (int column = x - half; column <= x + half; ++column)
        {
            if (!picture.valid(column, row))
                continue;
            const QRgb pixel = picture.pixel(column, row);
            if (qBlue(pixel) > qRed(pixel) + 40 && qBlue(pixel) > qGreen(pixel) + 40)
                ++blue;
        }
    }
    return blue;
}

// The first brick line of a recorded model and its placement's translation.
struct RecordedBrick
{
    u32 design = 0;
    std::vector<u32> materials;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

std::vector<RecordedBrick> BricksOfRecord(const std::string& model)
{
    std::vector<RecordedBrick> bricks;
    std::istringstream lines(model);
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string word;
        RecordedBrick brick;
        if (!(words >> word >> brick.design) || word != "brick")
            continue;
        // "| part <design> materials ... decorations ... at <16 numbers>"
        while (words >> word && word != "materials")
        {
        }
        while (words >> word && word != "decorations")
            brick.materials.push_back(static_cast<u32>(std::stoul(word)));
        while (words >> word && word != "at")
        {
        }
        std::array<float, 16> values{};
        for (float& value : values)
            words >> value;
        brick.x = values[12];
        brick.y = values[13];
        brick.z = values[14];
        bricks.push_back(brick);
    }
    return bricks;
}

// The groups of a recorded model with each member brick shortened to its design:
// "group { 3068 } { group { 3958 } { } }", one line per top-level group.
std::string GroupShapes(const std::string& model)
{
    std::string shapes;
    std::istringstream lines(model);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("group ", 0) != 0)
            continue;
        std::istringstream words(line);
        std::string shape;
        for (std::string word; words >> word;)
        {
            if (word == "brick" && words >> word)
                shape += word + " ";
            else if (word == "group" || word == "{" || word == "}")
                shape += word + " ";
        }
        shapes += shape.substr(0, shape.size() - 1) + "\n";
    }
    return shapes;
}

// The brick line of the design in a recorded model; empty when there is none.
std::string BrickLineOf(const std::string& model, u32 design)
{
    std::istringstream lines(model);
    const std::string start = "brick " + std::to_string(design) + " ";
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(start, 0) == 0)
            return line;
    }
    return std::string();
}

// A user's first brick: the bag chosen in the filter bar, the brick's main group opened, a
// blue 2x4 pressed in the palette, carried over a plate, placed with a click, then undone
// and redone; then a copy placed, a deletion and a group, each undone and redone.
TEST_F(KivmakerBuildingGuiTest, ABrickTakenFromThePaletteIsDrawnUnderThePointerPlacedUndoneAndRedone)
{
    placeACopyFirst = false;
    Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    Testing::InstallShippedPalettes(home.Native(), KIVMAKER_ASSETS);
    ASSERT_NO_FATAL_FAILURE(RunSession(WriteStartModel({{kPlate6x6, Matrix3D(), kGreen}}), R"lua(
-- Published once the edit mode is set up, after the scripts were read.
local function Palette() return KIV.brickPaletteControl end
local function PlaceFromPalette()
    return {
        function() ClickControl(editMode.palette.filterBar.bagsButton) end,
        function()
            local x, y = Palette():GetBagItemPosition(KIV.controls.editMode.filterControlBox, 'KIV Starter Box')
            ClickAt(x, y)
        end,
        function()
            local shown = Palette():GetItemPosition(3001, 23) ~= nil
            Say('shown before its group was opened: ' .. tostring(shown))
            if not shown then ClickAt(Palette():GetMainGroupPosition(3001)) end
        end,
        function() MoveTo(WindowCentre()) end,
        Look('empty'),
        function() ClickAt(Palette():GetItemPosition(3001, 23)) end,
        function() local x, y = WindowCentre() MoveTo(x - 3, y - 3) end,
        function() MoveTo(WindowCentre()) end,
        Look('carrying'),
        function() ClickAt(WindowCentre()) end,
    }
end
local function PlaceACopyOfAll()
    return {
        function() commands.selectAll:Do() commands.copy:Do() commands.paste:Do() end,
        function() local x, y = WindowCentre() MoveTo(x + 3, y + 3) end,
        function() MoveTo(WindowCentre()) end,
        function() ClickAt(WindowCentre()) end,
    }
end
return Steps(
    UndoableEdit('placed', PlaceFromPalette()),
    UndoableEdit('copied', PlaceACopyOfAll()),
    UndoableEdit('deleted', { function() commands.selectAll:Do() commands.delete:Do() end }),
    { function() commands.undo:Do() end },
    UndoableEdit('grouped', { function() commands.selectAll:Do() commands.groupBricks:Do() end }))
)lua"));
    const std::map<std::string, Record> records = Records();
    for (const char* edit : {"placed", "copied", "deleted", "grouped"})
        ExpectUndoableEdit(records, edit);

    // The carried brick is drawn under the pointer, where nothing blue was before.
    ASSERT_EQ(looks.count("empty"), 1u);
    ASSERT_EQ(looks.count("carrying"), 1u);
    for (const auto& [name, look] : looks)
        ASSERT_FALSE(look.picture.isNull()) << "the window was read for " << name;
    const Look& empty = looks.at("empty");
    const Look& carrying = looks.at("carrying");
    // The window's picture has the menu bar above the interface's root.
    const int menuBar = carrying.picture.height() - (carrying.view.y() + carrying.view.height());
    EXPECT_EQ(BluePixelsAround(empty.picture, empty.pointerX, empty.pointerY + menuBar, 6), 0);
    EXPECT_GT(BluePixelsAround(carrying.picture, carrying.pointerX, carrying.pointerY + menuBar, 6), 100)
        << "menu bar " << menuBar;

    // Placed on the plate's stud grid, in the colour chosen.
    const std::vector<RecordedBrick> placed = BricksOfRecord(records.at("placed").model);
    ASSERT_EQ(placed.size(), 2u) << records.at("placed").model;
    const RecordedBrick& plate = placed[0].design == kPlate6x6 ? placed[0] : placed[1];
    const RecordedBrick& brick = placed[0].design == kPlate6x6 ? placed[1] : placed[0];
    EXPECT_EQ(brick.design, kBrick2x4);
    EXPECT_EQ(brick.materials, std::vector<u32>{kBlue});
    EXPECT_NEAR(brick.y - plate.y, kPlateHeight, 0.01f);
    EXPECT_TRUE(OnGrid(brick.x - plate.x, kStudPitch)) << brick.x - plate.x;
    EXPECT_TRUE(OnGrid(brick.z - plate.z, kStudPitch)) << brick.z - plate.z;
    EXPECT_NE(records.at("placed").model.find("rigid bodies 1\n"), std::string::npos)
        << "the brick and the plate are joined: " << records.at("placed").model;
}

// A 2x4 taken from the palette, carried over a plate and dropped at four places of the
// pointer, each a little off a stud position in another direction and reached from another
// side: each time the brick lands with its centre on the stud position nearest to the
// point under the pointer.
TEST_F(KivmakerBuildingGuiTest, ABrickDroppedFromThePaletteLandsOnTheStudPositionUnderThePointer)
{
    placeACopyFirst = false;
    Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    Testing::InstallShippedPalettes(home.Native(), KIVMAKER_ASSETS);
    const std::vector<std::pair<float, float>> pointers = {{0.3f, 0.3f}, {-0.3f, -0.3f}, {0.5f, -0.5f}, {-0.5f, 0.5f}};
    // Where each carry starts, from the point: from every side once.
    const std::vector<std::pair<float, float>> from = {{-1.2f, -1.2f}, {1.2f, 1.2f}, {-1.2f, 1.2f}, {1.2f, -1.2f}};
    std::string drops;
    for (std::size_t i = 0; i < pointers.size(); ++i)
        drops += ",\n    DropAt('drop " + std::to_string(i) + "', " + std::to_string(pointers[i].first) + ", " +
                 std::to_string(pointers[i].second) + ", " + std::to_string(from[i].first) + ", " +
                 std::to_string(from[i].second) + ")";
    ASSERT_NO_FATAL_FAILURE(RunSession(WriteStartModel({{kPlate6x6, Matrix3D(), kGreen}}),
                                       std::string(kEditSessionHelpers) + R"lua(
local function Palette() return KIV.brickPaletteControl end
local function OpenTheBrick()
    return {
        function() ClickControl(editMode.palette.filterBar.bagsButton) end,
        function()
            local x, y = Palette():GetBagItemPosition(KIV.controls.editMode.filterControlBox, 'KIV Starter Box')
            ClickAt(x, y)
        end,
        function()
            if Palette():GetItemPosition(3001, 23) == nil then ClickAt(Palette():GetMainGroupPosition(3001)) end
        end,
    }
end
-- Taken from the palette, carried across the plate to the point from a stud and a half
-- away, dropped with a click, recorded and taken back.
local function DropAt(name, x, z, fromX, fromZ)
    local steps = { function() ClickAt(Palette():GetItemPosition(3001, 23)) end }
    for k = 0, 8 do
        local along = k / 8
        local px, pz = x + (1 - along) * fromX, z + (1 - along) * fromZ
        table.insert(steps, function() MoveTo(Screen(px, 0.32, pz)) end)
    end
    table.insert(steps, function() ClickAt(Screen(x, 0.32, z)) end)
    table.insert(steps, function() Record(name) end)
    table.insert(steps, function() commands.undo:Do() end)
    return steps
end
return Steps(OpenTheBrick())lua" + drops + ")\n"));
    const std::map<std::string, Record> records = Records();
    for (std::size_t i = 0; i < pointers.size(); ++i)
    {
        const std::string name = "drop " + std::to_string(i);
        ASSERT_EQ(records.count(name), 1u) << name;
        const std::vector<RecordedBrick> bricks = BricksOfRecord(records.at(name).model);
        const RecordedBrick* brick = nullptr;
        for (const RecordedBrick& candidate : bricks)
            if (candidate.design == kBrick2x4)
                brick = &candidate;
        ASSERT_NE(brick, nullptr) << name << ": " << records.at(name).model;
        const auto [x, z] = pointers[i];
        EXPECT_NEAR(brick->x, kStudPitch * std::round(x / kStudPitch), 0.01f) << name;
        EXPECT_NEAR(brick->z, kStudPitch * std::round(z / kStudPitch), 0.01f) << name;
        EXPECT_NEAR(brick->y, kPlateHeight, 0.01f) << name;
    }
}

// Every kind of edit a user makes with the tools, each one step of the history that Undo
// takes back and Redo makes again; the edited model saves and opens the same. On the
// model: a hinge (a plate, the hinge brick, its top and a plate on it), a red brick to
// move, paint and hide, and a green plate whose colour the picker takes.
TEST_F(KivmakerBuildingGuiTest, EveryKindOfEditIsOneUndoStepAndTheEditedModelOpensTheSame)
{
    placeACopyFirst = false;
    Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    const std::string model = WriteStartModel({
        {kPlate1x2, At(0.0f, 0.0f, 0.0f), kWhite},
        {kHingeBrick,
         Matrix3D(),
         kWhite,
         {{kHingeBase, At(0.0f, kPlateHeight, 0.0f)}, {kHingeTop, At(0.0f, kHingePivotHeight, 0.0f)}}},
        {kPlate1x2, At(0.0f, kHingePivotHeight + 0.4f, 0.0f), kWhite},
        {kBrick2x4, At(4.0f, 0.0f, 0.0f), kRed},
        {kPlate6x6, At(-4.8f, 0.0f, 0.0f), kGreen},
    });
    ASSERT_NO_FATAL_FAILURE(RunSession(model, std::string(kEditSessionHelpers) + R"lua(
local tools = KIV.tools
local function Drag(from, to)
    local steps = {
        function() local x, y = Screen(from[1], from[2], from[3]) view:PressPointer(InView(x, y)) end,
    }
    for i = 1, 4 do
        table.insert(steps, function()
            local t = i / 4
            local x, y = Screen(from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t,
                                from[3] + (to[3] - from[3]) * t)
            view:MovePointer(InView(x, y))
        end)
    end
    table.insert(steps, function() local x, y = Screen(to[1], to[2], to[3]) view:ReleasePointer(InView(x, y)) end)
    return steps
end
local pivot = 0.88
local hingeTopPlate = { 0, pivot + 0.56, 0 }
local redBrickTop = { 4, 0.96, 0 }
local greenPlateTop = { -4.8, 0.32, 0 }

return Steps(
    -- The ring: the hinge picked, then its ring dragged a twelfth of a turn.
    { function() ClickControl(editMode.toolbar.hingeTool) end, ClickOn(hingeTopPlate) },
    UndoableEdit('turned with the ring', Drag({ 0, pivot + 2, 0 }, { 1, pivot + 1.73, 0 })),
    -- The angle panel's first plus button, with the hinge picked again by its base.
    { ClickOn({ 0, 0.6, 0 }) },
    UndoableEdit('turned with the angle panel', { function() ClickControl(editMode.hingePanel.plus1) end }),
    -- The picker takes the green plate's colour, the bucket paints the red brick with it.
    UndoableEdit('painted', {
        function() KIV.sceneManager:SetCurrentTool(tools.colorPickerTool) end,
        function() MoveTo(Screen(greenPlateTop[1], greenPlateTop[2], greenPlateTop[3])) end,
        ClickOn(greenPlateTop),
        function() KIV.sceneManager:SetCurrentTool(tools.paintBucketTool) end,
        function() MoveTo(Screen(redBrickTop[1], redBrickTop[2], redBrickTop[3])) end,
        ClickOn(redBrickTop),
    }),
    { function() Say('unhide shown before hiding: ' .. tostring(view:GetUnhideButtonPosition() ~= nil)) end },
    UndoableEdit('hidden', {
        function() ClickControl(editMode.toolbar.hideTool) end,
        ClickOn(redBrickTop),
    }),
    UndoableEdit('unhidden', {
        function() ClickAt(view:GetUnhideButtonPosition()) end,
    }),
    -- The gizmo: the red brick taken up, its x handle dragged, the move committed by
    -- changing the tool.
    { function() ClickControl(editMode.toolbar.moveTool) end },
    UndoableEdit('moved with the gizmo', Steps(
        Drag(redBrickTop, { 4.4, 0.96, 0.4 }),
        Drag({ 4.6, 0.96, 0 }, { 6.2, 0.96, 0 }),
        { function() ClickControl(editMode.toolbar.singleSelectionTool) end })),
    KeepNewAndReopen())
)lua"));
    const std::map<std::string, Record> records = Records();
    for (const char* edit : {"turned with the ring", "turned with the angle panel", "moved with the gizmo",
                             "painted", "hidden", "unhidden"})
        ExpectUndoableEdit(records, edit);
    EXPECT_NE(report.find("unhide shown before hiding: false"), std::string::npos) << report;
    ASSERT_EQ(records.count("reopened"), 1u) << report;
    EXPECT_EQ(records.at("reopened").model, records.at("edited").model);
}

// A print and the group tree, as a user makes them: the decoration tool puts a print on a
// tile's face through the chooser that opens at the click; in the groups panel the row
// buttons make a subgroup, add bricks to it, take bricks out, and dissolve a group after
// asking. Each is one step of the history that Undo takes back and Redo makes again; the
// edited model saves and opens the same.
TEST_F(KivmakerBuildingGuiTest, DecoratingAndGroupingInTheTreeAreOneUndoStepEachAndTheEditedModelOpensTheSame)
{
    placeACopyFirst = false;
    Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    const std::string model = WriteStartModel({
        {kPlate6x6, At(-4.8f, 0.0f, 0.0f), kGreen},
        {kPrintableTile2x2, At(0.0f, 0.0f, 3.2f), kWhite},
    });
    ASSERT_NO_FATAL_FAILURE(RunSession(model, std::string(kEditSessionHelpers) + "local checkerDecoration = " +
                                                  std::to_string(kCheckerDecoration) + R"lua(
local greenPlateTop = { -4.8, 0.32, 0 }
local tileTop = { 0, 0.32, 3.2 }
local function GroupTree() return KIV.controls.editMode.groupTreeViewControl end
local function PressInTree(row, name)
    return function() Press('row ' .. row .. ' ' .. name, view:GetGroupTreeControlPosition(GroupTree(), row, name)) end
end
local function SayTreeRows(when)
    return function() Say('tree rows ' .. when .. ': ' .. view:GetGroupTreeRowCount(GroupTree())) end
end

return Steps(
    -- The decoration tool: the tile's print face clicked, a print picked in the chooser.
    { function() ClickControl(editMode.toolbar.decorationTool) end },
    UndoableEdit('decorated', {
        function() MoveTo(Screen(tileTop[1], tileTop[2], tileTop[3])) end,
        ClickOn(tileTop),
        function() Press('the chequered decoration', view:GetDecorationItemPosition(checkerDecoration)) end,
    }),
    -- The groups panel opened and the tile grouped; then the rows' buttons make a subgroup of
    -- the green plate, add the tile to it, take the plate out again and dissolve the top group.
    {
        function() ClickControl(editMode.documentToolbar.groups) end,
        function() ClickControl(editMode.toolbar.singleSelectionTool) end,
        ClickOn(tileTop),
        function() commands.groupBricks:Do() end,
        ClickOn(greenPlateTop),
    },
    UndoableEdit('made a subgroup in the group tree', { PressInTree(1, 'createSubgroup') }),
    { SayTreeRows('after the subgroup') },
    { ClickOn(tileTop) },
    UndoableEdit('added bricks in the group tree', { PressInTree(2, 'addBricks') }),
    { ClickOn(greenPlateTop) },
    UndoableEdit('removed bricks in the group tree', { PressInTree(2, 'removeBricks') }),
    UndoableEdit('dissolved in the group tree', { PressInTree(1, 'dissolve') }),
    { SayTreeRows('after dissolving') },
    KeepNewAndReopen())
)lua"));
    const std::map<std::string, Record> records = Records();
    for (const char* edit : {"decorated", "made a subgroup in the group tree", "added bricks in the group tree",
                             "removed bricks in the group tree", "dissolved in the group tree"})
        ExpectUndoableEdit(records, edit);

    // The chosen print on the tile's top face, none before it.
    ASSERT_EQ(records.count("decorated before") + records.count("decorated"), 2u) << report;
    const auto tileOf = [&](const char* step) {
        return BrickLineOf(records.at(step).model, kPrintableTile2x2);
    };
    EXPECT_NE(tileOf("decorated before").find("decorations 0 0 at"), std::string::npos)
        << tileOf("decorated before");
    EXPECT_NE(tileOf("decorated").find("decorations 0 " + std::to_string(kCheckerDecoration) + " at"),
              std::string::npos)
        << tileOf("decorated");

    // Each row button made its own change to the groups, and the tree showed them.
    const std::pair<const char*, const char*> groupSteps[] = {
        {"made a subgroup in the group tree before", "group { 3068 } { }\n"},
        {"made a subgroup in the group tree", "group { 3068 } { group { 3958 } { } }\n"},
        {"added bricks in the group tree", "group { } { group { 3068 3958 } { } }\n"},
        {"removed bricks in the group tree", "group { 3958 } { group { 3068 } { } }\n"},
        {"dissolved in the group tree", "group { 3068 } { }\n"},
    };
    for (const auto& [step, shapes] : groupSteps)
    {
        ASSERT_EQ(records.count(step), 1u) << step << "\n" << report;
        EXPECT_EQ(GroupShapes(records.at(step).model), shapes) << step;
    }
    for (const char* line : {"tree rows after the subgroup: 2", "tree rows after dissolving: 1"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // Dissolving asked first (the test's alerts take the first button, "YES"); nothing else did.
    std::size_t alerts = 0;
    for (std::size_t at = errors.find("Alert: "); at != std::string::npos; at = errors.find("Alert: ", at + 1))
        ++alerts;
    EXPECT_EQ(alerts, 1u) << errors;

    ASSERT_EQ(records.count("reopened"), 1u) << report;
    EXPECT_EQ(records.at("reopened").model, records.at("edited").model);
}

// The filter pop-up follows the brand: a brand switch makes that brand's starter box the
// chosen bag filter, and only that one.
TEST_F(KivmakerBuildingGuiTest, EachBrandChoosesItsOwnStarterBoxAsTheBagFilter)
{
    placeACopyFirst = false;
    Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    Testing::InstallShippedPalettes(home.Native(), KIVMAKER_ASSETS);
    ASSERT_NO_FATAL_FAILURE(RunSession(WriteStartModel({{kPlate6x6, Matrix3D(), kGreen}}), R"lua(
local function SayChosen(brand)
    return function()
        local text = 'chosen after ' .. brand .. ':'
        for _, bag in ipairs({ 'KIV Starter Box', 'Quorvik Starter Box', 'Brontel Starter Box' }) do
            local chosen = KIV.brickPaletteControl:IsBagItemSelected(KIV.controls.editMode.filterControlBox, bag)
            text = text .. ' ' .. (chosen and 'chosen' or '-')
        end
        Say(text)
    end
end
return Steps(
    { SayChosen('start') },
    { function() commands.setQuorvikBrand:Do() end, SayChosen('Quorvik') },
    { function() commands.setBrontelBrand:Do() end, SayChosen('Brontel') },
    { function() commands.setkivBrand:Do() end, SayChosen('KIV') })
)lua"));
    for (const char* line : {"chosen after start: chosen - -", "chosen after Quorvik: - chosen -",
                             "chosen after Brontel: - - chosen", "chosen after KIV: chosen - -"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

} // namespace BuildingSession
} // namespace VARO
