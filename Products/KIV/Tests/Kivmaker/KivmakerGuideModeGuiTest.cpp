#include "BuildingSession.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <array>
#include <cstdlib>
#include <set>
#include <sstream>

namespace VARO {
namespace GuideModeSession {

using BuildingSession::KivmakerBuildingGuiTest;

// The building guide in the real program, on a stack of bricks.
class KivmakerGuideModeGuiTest : public KivmakerBuildingGuiTest
{
protected:
    void SetUp() override
    {
        KivmakerBuildingGuiTest::SetUp();
        placeACopyFirst = false;
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
    }

    std::string WriteStack(int bricks)
    {
        std::vector<StartBrick> stack;
        for (int i = 0; i < bricks; ++i)
            stack.push_back({BuildingSession::kBrick2x4, BuildingSession::At(0.0f, 0.96f * i, 0.0f),
                             i % 2 ? BuildingSession::kBlue : BuildingSession::kRed});
        return WriteStartModel(stack);
    }

    // The share of the area's pixels, every second each way, for which the test holds.
    template <class Test> static double Share(const QRect& area, Test test)
    {
        int hits = 0;
        int all = 0;
        for (int y = area.top(); y <= area.bottom(); y += 2)
        {
            for (int x = area.left(); x <= area.right(); x += 2)
            {
                ++all;
                hits += test(x, y) ? 1 : 0;
            }
        }
        return all > 0 ? double(hits) / all : 0.0;
    }

    // The view's rectangle in the window's picture, below the menu bar.
    static QRect ViewIn(const Look& look)
    {
        const int menuBar = look.picture.height() - (look.view.y() + look.view.height());
        return look.view.translated(0, menuBar).intersected(look.picture.rect());
    }

    // The guide's background: a calm mid blue.
    static bool IsGuideBlue(QRgb colour)
    {
        return std::abs(qRed(colour) - 102) <= 12 && std::abs(qGreen(colour) - 140) <= 12 &&
               std::abs(qBlue(colour) - 201) <= 12;
    }

    // The shaded colours of red, yellow and green bricks, far from the guide's blue and the
    // frame's light grey.
    static bool IsRed(QRgb colour) { return qRed(colour) > 100 && qGreen(colour) < 60 && qBlue(colour) < 60; }
    static bool IsYellow(QRgb colour)
    {
        return qRed(colour) > 150 && qGreen(colour) > 110 && qBlue(colour) < 80;
    }
    static bool IsGreen(QRgb colour)
    {
        return qGreen(colour) > 70 && qRed(colour) < 60 && qGreen(colour) > qBlue(colour) + 30;
    }
    static bool IsBrickColour(QRgb colour) { return IsRed(colour) || IsYellow(colour) || IsGreen(colour); }

    // The part pictures' frame in the view's top-left corner, and its quadrants in reading order.
    static QRect Frame(const Look& look)
    {
        const QRect view = ViewIn(look);
        return QRect(view.left() + 20, view.top() + 20, 200, 200);
    }
    static QRect Quadrant(const Look& look, int quadrant)
    {
        const QRect frame = Frame(look);
        return QRect(frame.left() + 100 * (quadrant % 2), frame.top() + 100 * (quadrant / 2), 100, 100);
    }

    // The rectangle around the pixels of the area for which the test holds.
    template <class Test> static QRect ColouredRectangle(const Look& look, const QRect& area, Test test)
    {
        QRect found;
        for (int y = area.top(); y <= area.bottom(); ++y)
        {
            for (int x = area.left(); x <= area.right(); ++x)
            {
                if (test(look.picture.pixel(x, y)))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    }
};

TEST_F(KivmakerGuideModeGuiTest, TheGuideShowsItsBackgroundAndTheStepsPartsAndLeavesTheViewAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(RunSession(WriteStack(6), R"lua(
local function Generations(name)
    return function()
        local _, steps = bgAutomaticMode:GetGuidePosition()
        Say(string.format('%s generations %d steps %d', name, bgAutomaticMode:GetGuideGenerations(), steps))
    end
end
local function BrickCount(name)
    return function()
        Say(string.format('%s count shown %s', name,
                          tostring(KIV.controls.editMode.infoControlContainer:GetVisible())))
    end
end
return {
    function() bgAutomaticMode:WatchGuide() Keep('plain') end,
    Look('edit'),
    BrickCount('edit'),
    function() KIV.commands.common.bgAutomaticMode:Do() end,
    Generations('entered'),
    Look('guide'),
    BrickCount('guide'),
    function() KIV.commands.bgAutomaticMode.nextStep:Do() end,
    Wait(1),
    Look('step'),
    function() KIV.commands.common.editMode:Do() end,
    Look('back'),
    BrickCount('back'),
    function() Keep('guided') end,
    function() KIV.commands.common.bgAutomaticMode:Do() end,
    Generations('reentered'),
    function() KIV.commands.common.editMode:Do() end,
}
)lua"));
    for (const char* name : {"edit", "guide", "step", "back"})
        ASSERT_EQ(looks.count(name), 1u) << name << report;
    if (const char* keep = std::getenv("KIVMAKER_KEEP_LOOKS"))
    {
        for (const auto& [name, look] : looks)
            look.picture.save(QString::fromStdString(std::string(keep) + "/guide-" + name + ".png"));
    }
    const auto blue = [](const Look& look) {
        return Share(ViewIn(look), [&look](int x, int y) { return IsGuideBlue(look.picture.pixel(x, y)); });
    };
    EXPECT_LT(blue(looks["edit"]), 0.02);
    EXPECT_GT(blue(looks["guide"]), 0.3) << "the guide's background fills the view";
    EXPECT_LT(blue(looks["back"]), 0.02) << "leaving gives the view its own background back";
    // The edit mode's brick count belongs to its own screen, not to the guide's.
    for (const char* shown : {"\nedit count shown true\n", "\nguide count shown false\n", "\nback count shown true\n"})
        EXPECT_NE(report.find(shown), std::string::npos) << shown << report;
    // The picture frame in the view's top-left corner shows the step's part once a step is made.
    const QRect view = ViewIn(looks["guide"]);
    const QRect frame(view.left() + 20, view.top() + 20, 200, 200);
    const QImage& before = looks["guide"].picture;
    const QImage& after = looks["step"].picture;
    const double changed = Share(frame, [&](int x, int y) {
        const QColor a(before.pixel(x, y));
        const QColor b(after.pixel(x, y));
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) >
               40;
    });
    EXPECT_GT(changed, 0.02) << "the step's part shows in the frame";
    // Leaving keeps the instruction with the model, which saving writes out.
    EXPECT_EQ(SnapshotDocument("plain").find("<BuildingInstruction"), std::string::npos);
    EXPECT_NE(SnapshotDocument("guided").find("<BuildingInstruction"), std::string::npos)
        << SnapshotDocument("guided");
    // The instruction was generated once, on the first entry; the second entry plays the one
    // leaving kept.
    const auto said = [this](const std::string& name) {
        const std::size_t at = report.find("\n" + name + " generations ");
        return at == std::string::npos ? std::string()
                                       : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
    };
    const std::string first = said("entered");
    ASSERT_EQ(first.rfind("entered generations 1 steps ", 0), 0u) << report;
    EXPECT_NE(first, "entered generations 1 steps 0");
    EXPECT_EQ(said("reentered"), "re" + first);
}

// The guide on a model that holds its instruction already: a stack of sixteen bricks whose
// instruction places one brick in each of the first six steps, eight in the seventh (four
// yellow, then four green) and in the eighth a red sub-assembly of the last two bricks.
class KivmakerHeldGuideGuiTest : public KivmakerGuideModeGuiTest
{
protected:
    // The eight steps written and the sub-assembly's own.
    static constexpr int kSteps = 9;
    static constexpr u32 kYellow = 24;

    static u32 MaterialOf(int brick)
    {
        if (brick >= 6 && brick < 10)
            return kYellow;
        if (brick >= 10 && brick < 14)
            return BuildingSession::kGreen;
        return BuildingSession::kRed;
    }

    std::string WriteModelWithInstruction()
    {
        std::vector<StartBrick> stack;
        for (int i = 0; i < 16; ++i)
            stack.push_back(
                {BuildingSession::kBrick2x4, BuildingSession::At(0.0f, 0.96f * i, 0.0f), MaterialOf(i)});
        finishStartModel = [](StorageScene2& model) {
            const auto part = [&model](int brick) {
                return RefPointer<StorageScene2::BIEvent>(
                    Make<StorageScene2::BIPart>(model.bricks[static_cast<u32>(brick)]->parts[0].Get()));
            };
            const auto step = [&](const std::vector<RefPointer<StorageScene2::BIEvent>>& events) {
                RefPointer<StorageScene2::BIStep> made = Make<StorageScene2::BIStep>();
                for (const RefPointer<StorageScene2::BIEvent>& event : events)
                    made->events.Append(event);
                return RefPointer<StorageScene2::BIEvent>(made.Get());
            };
            StorageScene2::BI instruction;
            instruction.name = "Held";
            for (int i = 0; i < 6; ++i)
                instruction.events.Append(step({part(i)}));
            std::vector<RefPointer<StorageScene2::BIEvent>> eight;
            for (int i = 6; i < 14; ++i)
                eight.push_back(part(i));
            instruction.events.Append(step(eight));
            instruction.events.Append(step({step({part(14), part(15)})}));
            model.buildingInstructions.Append(instruction);
        };
        return WriteStartModel(stack);
    }

    // Runs the session; keys the driver asks for are typed into the window as the X server
    // delivers them.
    void RunTyping(const std::string& model, const std::string& steps)
    {
        ASSERT_FALSE(model.empty());
        const Testing::ProgramRun run = Testing::RunProgramUntil(
            home.Native(), AssetsWithDriver(model, std::string(kGuideHelpers) + steps),
            {"-DoStartupChecks", "0", QString::fromStdString(model)},
            [this] { return Testing::ReadWholeFile(Report()).find("all steps ran") != std::string::npos; },
            BuildingSession::kRunTimeoutMs,
            [this](qint64 pid) {
                TakeAskedLooks(pid);
                TypeAskedKeys(pid);
            });
        report = Testing::ReadWholeFile(Report());
        errors = run.errors;
        ASSERT_TRUE(run.finished) << report << run.errors;
        ASSERT_NE(report.find("all steps ran"), std::string::npos) << report << run.errors;
        EXPECT_EQ(report.find("failed"), std::string::npos) << report;
    }

    // A driver line "type <name> <keycode>:<modifiers>,...": the keys in their order, then the
    // file that tells the driver they went out.
    void TypeAskedKeys(qint64 pid)
    {
        std::istringstream lines(Testing::ReadWholeFile(Report()));
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string word, name, keys;
            if (!(words >> word >> name >> keys) || word != "type" || typed.count(name) != 0 ||
                !window.Find(pid))
                continue;
            std::istringstream list(keys);
            for (std::string key; std::getline(list, key, ',');)
            {
                const std::size_t colon = key.find(':');
                window.TypeKey(static_cast<xcb_keycode_t>(std::stoi(key.substr(0, colon))),
                               static_cast<uint16_t>(std::stoi(key.substr(colon + 1))));
            }
            typed.insert(name);
            std::ofstream(home.Child(name + ".typed")) << "typed\n";
        }
    }

    // What the driver said of the guide at a point: "guide <name>|<key>=<value>|...".
    std::map<std::string, std::string> Guide(const std::string& name) const
    {
        std::map<std::string, std::string> values;
        const std::string start = "guide " + name + "|";
        const std::size_t at = report.find(start);
        if (at == std::string::npos)
            return values;
        std::istringstream fields(
            report.substr(at + start.size(), report.find('\n', at) - at - start.size()));
        for (std::string field; std::getline(fields, field, '|');)
        {
            const std::size_t equals = field.find('=');
            if (equals != std::string::npos)
                values[field.substr(0, equals)] = field.substr(equals + 1);
        }
        return values;
    }

    static constexpr const char* kGuideHelpers = R"lua(
local guide = bgAutomaticMode
local moves = ''
local function CollectMoves()
    local taken = guide:TakeGuideMoves()
    if taken ~= '' then moves = moves == '' and taken or moves .. ' ' .. taken end
    return moves
end
local function Describe(name)
    return function()
        local step, steps, position, depth, value, maximum = guide:GetGuidePosition()
        local number, total = guide:GetGuideCounter()
        local moved = CollectMoves()
        moves = ''
        Say(string.format('guide %s|step=%d|steps=%d|position=%d|depth=%d|slider=%g/%g|counter=%s %s|moves=%s|generations=%d|pictures=%s',
            name, step, steps, position, depth, value, maximum, number, total, moved, guide:GetGuideGenerations(),
            guide:DescribeGuidePictures()))
    end
end
-- Keys typed into the window, {keycode, modifiers} each; the driver goes on once the guide moved.
-- After a key that moved nothing the others are not typed.
local stuck = false
local function Type(name, keys)
    return function()
        if stuck then return end
        local list = {}
        for _, key in ipairs(keys) do table.insert(list, key[1] .. ':' .. key[2]) end
        Say(string.format('type %s %s', name, table.concat(list, ',')))
        local deadline = os.time() + 10
        resumeWhen = function()
            local file = io.open(SNAPSHOTS .. '/' .. name .. '.typed', 'r')
            if file then file:close() end
            if file == nil then return false end
            if CollectMoves() ~= '' then return true end
            if os.time() > deadline then
                Say('failed: ' .. name .. ' moved nothing')
                stuck = true
                return true
            end
            return false
        end
    end
end
-- The window has shown a frame of the guide as it stands.
local function Drawn()
    return function()
        local start = view:GetPresentedFrames()
        guide:RedrawGuideView()
        resumeWhen = function() return view:GetPresentedFrames() > start end
    end
end
local function SliderPoint(value)
    local slider = KIV.controls.bgAutomaticMode.slider
    local x, y = view:GetWindowPosition(slider)
    local width, height = slider:GetSize()
    local _, _, _, _, _, maximum = guide:GetGuidePosition()
    return x + width * value / maximum, y + height / 2
end
-- A drag of the slider's thumb from one value to another.
local function Slide(from, to)
    return {
        function() view:PressPointer(InView(SliderPoint(from))) end,
        function() view:MovePointer(InView(SliderPoint(to))) end,
        function() view:ReleasePointer(InView(SliderPoint(to))) end,
    }
end
local show, hide = guide.ShowPreview, guide.HidePreview
function guide:ShowPreview() Say('script ShowPreview') return show(self) end
function guide:HidePreview() Say('script HidePreview') return hide(self) end
local guideCommands = KIV.commands.bgAutomaticMode
local common = KIV.commands.common
)lua";

    Testing::ProgramWindow window;
    std::set<std::string> typed;
};

// Keycodes of the virtual display's keyboard and the X masks of Shift, Control and Alt. The step
// keys go first; the part keys where a step has parts enough, in the seventh step. Each entry
// types its keys, then says where the guide stands; the modifiers' entry ends with the right
// arrow alone, so the driver knows the keys before it were handled.
constexpr const char* kHeldGuideSteps = R"lua(
local LEFT, RIGHT, PAGE_UP, PAGE_DOWN, SPACE = 113, 114, 112, 117, 65
local SHIFT, CONTROL, ALT = 1, 4, 8
local modified = {}
for _, key in ipairs({PAGE_DOWN, PAGE_UP, RIGHT, LEFT, SPACE}) do
    for _, modifier in ipairs({SHIFT, CONTROL, ALT}) do table.insert(modified, {key, modifier}) end
end
table.insert(modified, {RIGHT, 0})
local function Typing(keys)
    local steps = {}
    for _, entry in ipairs(keys) do
        table.insert(steps, Type(entry[1], entry[2]))
        table.insert(steps, Describe(entry[1]))
    end
    return steps
end
local function Parts(times)
    return function() for _ = 1, times do guideCommands.nextPart:Do() end end
end
local function Seen(name) return { Describe(name), Drawn(), Look(name) } end
return Steps(
    { function() guide:WatchGuide() end, function() common.bgAutomaticMode:Do() end, Describe('entered') },
    Typing({ {'pageDown', {{PAGE_DOWN, 0}}}, {'pageDownAgain', {{PAGE_DOWN, 0}}}, {'pageUp', {{PAGE_UP, 0}}} }),
    Slide(1, 3), Seen('slid3'), Slide(3, 7), Seen('slid7'), Slide(7, 2), Seen('slid2'), Slide(2, 6), { Describe('slid6') },
    Typing({ {'right', {{RIGHT, 0}}}, {'rightAgain', {{RIGHT, 0}}}, {'space', {{SPACE, 0}}}, {'left', {{LEFT, 0}}},
             {'modified', modified} }),
    { Parts(2) }, Seen('part4'), { Parts(1) }, Seen('part5'), { Parts(3) }, Seen('part8'),
    { Parts(1) }, Seen('inside'), { Parts(2) }, Seen('assembly'),
    { function() common.editMode:Do() end, Describe('exited'), function() Keep('exited') end },
    { function() common.bgAutomaticMode:Do() end, Describe('reentered'), function() common.editMode:Do() end })
)lua";

TEST_F(KivmakerHeldGuideGuiTest, KeysSliderPicturesAndPreviewWalkTheHeldInstruction)
{
    ASSERT_NO_FATAL_FAILURE(RunTyping(WriteModelWithInstruction(), kHeldGuideSteps));
    if (const char* keep = std::getenv("KIVMAKER_KEEP_LOOKS"))
    {
        for (const auto& [name, look] : looks)
            look.picture.save(QString::fromStdString(std::string(keep) + "/held-" + name + ".png"));
    }
    // The held instruction is played as it was written: its eight steps and the sub-assembly's
    // own, and no generation ran for it, on entering nor on entering again.
    for (const char* name : {"entered", "reentered"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Guide(name)["steps"], std::to_string(kSteps)) << report;
        EXPECT_EQ(Guide(name)["step"], "0");
        EXPECT_EQ(Guide(name)["counter"], "0 /" + std::to_string(kSteps));
    }
    std::vector<std::string> generations;
    const std::string field = "|generations=";
    for (std::size_t at = report.find(field); at != std::string::npos; at = report.find(field, at + 1))
        generations.push_back(report.substr(at + field.size(), report.find('|', at + 1) - at - field.size()));
    EXPECT_EQ(generations, std::vector<std::string>(20, "0")) << "every point the driver described";

    // Positions count the instruction's events: a step of one part moves by two (its marker and
    // its part), a part by one, over a marker by two. Replay takes the part away and places it again.
    struct Moved
    {
        const char* name;
        const char* moves;
    };
    for (const Moved& expected :
         {Moved{"pageDown", "1:2"}, Moved{"pageDownAgain", "2:4"}, Moved{"pageUp", "1:2"},
          Moved{"slid3", "2:4 3:6"}, Moved{"slid7", "4:8 5:10 6:12 7:21"},
          Moved{"slid2", "6:12 5:10 4:8 3:6 2:4"}, Moved{"right", "7:14"}, Moved{"rightAgain", "7:15"},
          Moved{"space", "7:14 7:15"}, Moved{"left", "7:14"}, Moved{"modified", "7:15"}})
    {
        SCOPED_TRACE(expected.name);
        std::map<std::string, std::string> guide = Guide(expected.name);
        EXPECT_EQ(guide["moves"], expected.moves) << report;
        // The counter and the slider follow the guide, and setting the slider's range after
        // each move stepped nothing more.
        EXPECT_EQ(guide["counter"], guide["step"] + " /" + std::to_string(kSteps));
        EXPECT_EQ(guide["slider"], guide["step"] + "/" + std::to_string(kSteps));
    }
    // Leaving resets the counter and the slider's range without stepping back.
    EXPECT_EQ(Guide("exited")["moves"], "") << report;
    EXPECT_EQ(Guide("exited")["counter"], "0 /0");
    EXPECT_EQ(Guide("exited")["slider"], "0/1");
    // And the instruction stays with the model: eight steps and the sub-assembly's, sixteen parts.
    const std::string saved = SnapshotDocument("exited");
    const auto count = [&saved](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = saved.find(text); at != std::string::npos; at = saved.find(text, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count("<BuildingInstruction "), 1u) << saved;
    EXPECT_EQ(count("<Step"), 9u) << saved;
    EXPECT_EQ(count("<PartRef "), 16u) << saved;

    // The drawn model grows and shrinks with the slider.
    const auto bricksDrawn = [this](const std::string& name) {
        const QRect view = ViewIn(looks[name]);
        const QRect middle = view.adjusted(240, 70, -240, -70);
        return Share(middle, [&](int x, int y) { return IsBrickColour(looks[name].picture.pixel(x, y)); });
    };
    for (const char* name : {"slid3", "slid7", "slid2", "part4", "part5", "part8", "inside", "assembly"})
        ASSERT_EQ(looks.count(name), 1u) << name << report;
    EXPECT_GT(bricksDrawn("slid7"), 2.0 * bricksDrawn("slid3"));
    EXPECT_LT(bricksDrawn("slid2"), bricksDrawn("slid3"));
    EXPECT_GT(bricksDrawn("slid2"), 0.0);

    // The part pictures page by four: the fourth part shows the first page (yellow), the fifth
    // only itself on the second page (green), the eighth the whole second page.
    const std::string fourQuadrants =
        "part 0,0 100x100; part 100,0 100x100; part 0,100 100x100; part 100,100 100x100";
    EXPECT_EQ(Guide("part4")["pictures"], fourQuadrants);
    EXPECT_EQ(Guide("part5")["pictures"], "part 0,0 100x100");
    EXPECT_EQ(Guide("part8")["pictures"], fourQuadrants);
    struct Page
    {
        const char* name;
        std::array<char, 4> quadrants; // 'y' yellow, 'g' green, '-' no part
    };
    for (const Page& page : {Page{"part4", {'y', 'y', 'y', 'y'}}, Page{"part5", {'g', '-', '-', '-'}},
                             Page{"part8", {'g', 'g', 'g', 'g'}}})
    {
        for (int quadrant = 0; quadrant < 4; ++quadrant)
        {
            SCOPED_TRACE(std::string(page.name) + " quadrant " + std::to_string(quadrant));
            const QRect area = Quadrant(looks[page.name], quadrant);
            const QImage& picture = looks[page.name].picture;
            const double yellow = Share(area, [&](int x, int y) { return IsYellow(picture.pixel(x, y)); });
            const double green = Share(area, [&](int x, int y) { return IsGreen(picture.pixel(x, y)); });
            EXPECT_EQ(yellow > 0.05, page.quadrants[quadrant] == 'y') << yellow;
            EXPECT_EQ(green > 0.05, page.quadrants[quadrant] == 'g') << green;
        }
    }

    // Into the sub-assembly: the script is told to show the preview, which shows the
    // sub-assembly over the model; out of it the script is told to hide it, and the step that
    // attaches the sub-assembly shows it alone over the whole frame.
    const std::size_t part8 = report.find("guide part8|");
    const std::size_t inside = report.find("guide inside|");
    const std::size_t assembly = report.find("guide assembly|");
    EXPECT_NE(report.find("script ShowPreview", part8), std::string::npos);
    EXPECT_LT(report.find("script ShowPreview", part8), inside);
    EXPECT_LT(report.find("script HidePreview", inside), assembly);
    EXPECT_EQ(report.find("script", assembly), std::string::npos) << report;
    EXPECT_NE(
        Guide("inside")["pictures"].find("assembly 20,254 200x173; model 20,468 200x173; preview frame"),
        std::string::npos)
        << Guide("inside")["pictures"];
    EXPECT_EQ(Guide("assembly")["pictures"], "part 0,0 200x200");
    EXPECT_EQ(Guide("assembly")["depth"], "1");
    EXPECT_EQ(Guide("assembly")["step"], std::to_string(kSteps));
    const auto previewShare = [this](const std::string& name, int top) {
        const QRect view = ViewIn(looks[name]);
        const QRect area(view.left() + 20, view.top() + top, 200, 173);
        return Share(area, [&](int x, int y) { return IsBrickColour(looks[name].picture.pixel(x, y)); });
    };
    EXPECT_GT(previewShare("inside", 254), 0.05) << "the sub-assembly shows in the preview";
    EXPECT_GT(previewShare("inside", 468), 0.02) << "the model shows under it";
    EXPECT_LT(previewShare("assembly", 254), 0.001);
    EXPECT_LT(previewShare("assembly", 468), 0.001);
    const QRect red = ColouredRectangle(looks["assembly"], Frame(looks["assembly"]), IsRed);
    EXPECT_GT(red.width(), 120) << "the sub-assembly is drawn across the frame, not in a quadrant";
    EXPECT_GT(red.height(), 100);
    EXPECT_NEAR(red.center().x(), Frame(looks["assembly"]).center().x(), 30);
}

// Left from inside the sub-assembly and entered again: the preview's titles went with its frame,
// so the guide's first step shows no title standing on the bare background over no pictures.
constexpr const char* kLeftInsideSteps = R"lua(
local function IntoTheSubassembly()
    for _ = 1, 40 do
        local _, _, _, depth = guide:GetGuidePosition()
        if depth > 1 then return end
        guideCommands.nextPart:Do()
    end
end
local function Seen(name) return { Describe(name), Drawn(), Look(name) } end
return Steps(
    { function() guide:WatchGuide() end, function() common.bgAutomaticMode:Do() end, IntoTheSubassembly },
    Seen('inside'),
    { function() common.editMode:Do() end, function() common.bgAutomaticMode:Do() end,
      function() guideCommands.nextStep:Do() end }, Seen('again'),
    { function() common.editMode:Do() end })
)lua";

TEST_F(KivmakerHeldGuideGuiTest, ThePreviewsTitlesLeaveWithItsFrame)
{
    ASSERT_NO_FATAL_FAILURE(RunTyping(WriteModelWithInstruction(), kLeftInsideSteps));
    ASSERT_EQ(Guide("inside")["depth"], "2") << report;
    EXPECT_NE(Guide("inside")["pictures"].find("preview frame"), std::string::npos) << report;
    const std::size_t inside = report.find("guide inside|");
    const std::size_t again = report.find("guide again|");
    ASSERT_NE(again, std::string::npos) << report;
    EXPECT_LT(report.find("script HidePreview", inside), again) << report;
    EXPECT_EQ(Guide("again")["step"], "1");
    EXPECT_EQ(Guide("again")["pictures"].find("preview"), std::string::npos) << report;
    ASSERT_EQ(looks.count("again"), 1u);
    const Look& look = looks["again"];
    const QRect view = ViewIn(look);
    // Where the title and the hint stand over the frame's top and middle pieces.
    for (const QRect& area : {QRect(view.left() + 28, view.top() + 220, 184, 34),
                              QRect(view.left() + 28, view.top() + 427, 184, 41)})
    {
        SCOPED_TRACE(area.top() - view.top());
        EXPECT_GT(Share(area, [&](int x, int y) { return IsGuideBlue(look.picture.pixel(x, y)); }), 0.99);
    }
}

} // namespace GuideModeSession
} // namespace VARO
