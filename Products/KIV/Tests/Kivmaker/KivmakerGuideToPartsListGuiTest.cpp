#include "DrivenProgramTest.h"

#include <QImage>
#include <QProcess>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// A user's way from a model to everything made from it, in the built program on a fresh user
// folder: a shipped template is placed, its building guide made and paged through with the
// keys and the slider, written as a web page, its parts listed in a workbook, and the model
// with its guide saved and opened again.

namespace VARO {
namespace GuideToPartsList {

namespace fs = std::filesystem;
using Testing::ArchiveMember;
using Testing::EnglishTexts;
using Testing::ReadWholeFile;

constexpr xcb_keycode_t kKeyN = 57;
constexpr xcb_keycode_t kKeyO = 32;
constexpr xcb_keycode_t kKeyQ = 24;
constexpr xcb_keycode_t kKeyS = 39;
constexpr xcb_keycode_t kPageUp = 112;
constexpr xcb_keycode_t kPageDown = 117;
constexpr xcb_keycode_t kLeft = 113;
constexpr xcb_keycode_t kRight = 114;
constexpr uint16_t kCommand = XCB_MOD_MASK_CONTROL;
const std::string kZipEnd("PK\x05\x06", 4);
// The share of the view's middle that differs plainly when bricks come or go.
constexpr double kBricksChanged = 0.01;

// What a Python checker printed, and whether it ran to its end.
struct CheckerRun
{
    bool succeeded = false;
    std::vector<std::string> lines;
    std::string output;
};

CheckerRun RunChecker(const std::string& script, const std::string& file)
{
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3", {QString::fromStdString(script), QString::fromStdString(file)});
    CheckerRun run;
    run.succeeded = python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
                    python.exitCode() == 0;
    run.output = python.readAll().toStdString();
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        run.lines.push_back(line);
    return run;
}

// The lines that start with the word, without it.
std::vector<std::string> LinesOf(const CheckerRun& run, const std::string& word)
{
    std::vector<std::string> found;
    for (const std::string& line : run.lines)
    {
        if (line.rfind(word + " ", 0) == 0)
            found.push_back(line.substr(word.size() + 1));
    }
    return found;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::istringstream stream(text);
    for (std::string field; std::getline(stream, field, separator);)
        fields.push_back(field);
    if (!text.empty() && text.back() == separator)
        fields.emplace_back();
    return fields;
}

// The bricks of the model as the view describes it ("brick <design> | part <design>
// materials ... decorations ... at <placement>"): how many of each kind, a kind being a
// design with its parts' materials and decorations, as a parts list counts them.
std::map<std::string, int> KindsOf(const std::string& description)
{
    std::map<std::string, int> kinds;
    std::istringstream lines(description);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("brick ", 0) != 0)
            continue;
        std::string kind;
        for (const std::string& piece : Split(line, '|'))
            kind += piece.substr(0, piece.find(" at "));
        ++kinds[kind];
    }
    return kinds;
}

// The guide's background, a calm mid blue.
bool IsGuideBlue(QRgb colour)
{
    return std::abs(qRed(colour) - 102) <= 12 && std::abs(qGreen(colour) - 140) <= 12 &&
           std::abs(qBlue(colour) - 201) <= 12;
}

// The share of the area's pixels, every second each way, for which the test holds.
double Share(const QRect& area, const std::function<bool(int, int)>& test)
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

// The share of the area in which the two pictures differ plainly.
double ChangedShare(const QImage& before, const QImage& after, const QRect& area)
{
    if (before.size() != after.size())
        return 1.0;
    return Share(area, [&](int x, int y) {
        const QRgb a = before.pixel(x, y);
        const QRgb b = after.pixel(x, y);
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 40;
    });
}

class KivmakerGuideToPartsListGuiTest : public Testing::DrivenProgramTest
{
protected:
    KivmakerGuideToPartsListGuiTest() : DrivenProgramTest("kivmaker-parts-list") {}

    void TearDown() override
    {
        DrivenProgramTest::TearDown();
        if (const char* keep = std::getenv("KIVMAKER_KEEP_LOOKS"))
        {
            for (const auto& [name, picture] : kept)
                picture.save(QString::fromStdString(std::string(keep) + "/parts-list-" + name + ".png"));
        }
    }

    // Picks the entry of the menu bar, both named by their keys in the text table.
    void Choose(const std::string& title, const std::string& entry)
    {
        EXPECT_EQ(Run("return tostring(KIV.ChooseMenuItem('" + texts[title] + "', '" + texts[entry] + "'))"), "true")
            << title << " " << entry << "\n" << ReadWholeFile(Report());
    }

    // The model as the view describes it; empty while it loads.
    std::string Model()
    {
        return Run("local view = KIV.sceneControl "
                   "local ok, text = pcall(view.DescribeModel, view) return ok and text or ''");
    }

    bool Enabled(const std::string& command) { return Run("return tostring(" + command + ":GetEnable())") == "true"; }

    // The building view's rectangle in pictures of the window, below its menu bar.
    QRect ViewInPicture()
    {
        std::istringstream numbers(Run(R"lua(
            local view = KIV.sceneControl
            local left, top = view:GetWindowPosition()
            local width, height = view:GetSize()
            local _, all = KIV.controlManager:GetBackground():GetSize()
            return left .. ' ' .. top .. ' ' .. width .. ' ' .. height .. ' ' .. all)lua"));
        float left = 0, top = 0, width = 0, height = 0, all = 0;
        numbers >> left >> top >> width >> height >> all;
        const int menuBar = x.Grab().height() - static_cast<int>(all);
        return QRect(static_cast<int>(left), menuBar + static_cast<int>(top), static_cast<int>(width),
                     static_cast<int>(height));
    }

    // Where the guide draws its bricks: the view below the picture frame and the counter in
    // its top corners and above the navigation row at its foot.
    QRect GuideMiddle() const
    {
        return QRect(view.left(), view.top() + 240, view.width(), view.height() - 240 - 90);
    }

    QImage Grab() { return x.Grab().convertToFormat(QImage::Format_RGB32); }

    // The window once the guide's parts have landed and its view has stopped changing: two
    // pictures in a row alike.
    QImage Steady(const std::string& name)
    {
        EXPECT_TRUE(WaitUntil([&] { return Run("return KIV.CountPartsInFlight()") == "0"; })) << name;
        QImage last = Grab();
        QImage now;
        EXPECT_TRUE(WaitUntil([&] {
            now = Grab();
            const bool still = ChangedShare(last, now, view) < 0.001;
            last = now;
            return still;
        })) << name << " never settled";
        kept[name] = now;
        return now;
    }

    double GuideBlueShare(const QImage& picture)
    {
        return Share(view.adjusted(0, 0, -1, -1).intersected(picture.rect()),
                     [&](int px, int py) { return IsGuideBlue(picture.pixel(px, py)); });
    }

    bool WaitForGuide(bool shown)
    {
        return WaitUntil([&] { return (GuideBlueShare(Grab()) > 0.3) == shown; });
    }

    // The step counter in the view's top-right corner.
    QRect Counter() const { return QRect(view.right() - 260, view.top(), 260, 150); }

    // Types the key, then waits until the area shows something else and the view has settled.
    QImage TypeAndWaitForAChange(xcb_keycode_t key, const QImage& before, const QRect& area, const std::string& name)
    {
        x.TypeKey(key, 0);
        EXPECT_TRUE(WaitUntil([&] { return ChangedShare(before, Grab(), area) > 0.0; })) << name << ": nothing changed";
        return Steady(name);
    }

    // Presses the guide's slider near one end and drags it to the other, as a user does.
    void DragTheSlider(bool toTheEnd)
    {
        Run(std::string("local toEnd = ") + (toTheEnd ? "true" : "false") + R"lua(
            local view = KIV.sceneControl
            local slider = KIV.controls.bgAutomaticMode.slider
            local viewLeft, viewTop = view:GetWindowPosition()
            local left, top = view:GetWindowPosition(slider)
            local width, height = slider:GetSize()
            local y = top + height / 2 - viewTop
            local from, to = left + 2 - viewLeft, left + width - 2 - viewLeft
            if not toEnd then from, to = to, from end
            view:PressPointer(from, y)
            view:MovePointer((from + to) / 2, y)
            view:MovePointer(to, y)
            view:ReleasePointer(to, y))lua");
    }

    std::map<std::string, std::string> texts = EnglishTexts();
    QRect view;
    std::map<std::string, QImage> kept;
};

TEST_F(KivmakerGuideToPartsListGuiTest, ATemplateGoesFromItsGuideToAWebPageAPartsListAndBack)
{
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());
    view = ViewInPicture();
    ASSERT_GT(view.width(), 100);

    // A shipped template, pressed in the start help and put down in the view: an untitled model.
    const std::string templates = "KIV.controls.editMode.templatePaletteControl";
    ASSERT_TRUE(WaitUntil([&] { return Run("return " + templates + ":GetNumberOfControls()") != "0"; }));
    Run("local grid = " + templates + R"lua(
        local x, y, w, h = grid:GetControlRect(1)
        local view = KIV.sceneControl
        local left, top = view:GetWindowPosition()
        view:ClickPointer(x + w / 2 - left, y + h / 2 - top))lua");
    // Carried, a change, once its import is done (the view describes no model while it
    // loads); a click puts it down.
    EXPECT_TRUE(WaitUntil([&] {
        return !x.Title().empty() && x.Title().back() == '*' &&
               Run("local view = KIV.sceneControl return tostring(pcall(view.DescribeModel, view))") == "true";
    })) << x.Title();
    Run("local view = KIV.sceneControl local w, h = view:GetSize() "
        "view:MovePointer(w / 2 - 3, h / 2 - 3) view:MovePointer(w / 2, h / 2) view:ClickPointer(w / 2, h / 2)");
    std::string model;
    ASSERT_TRUE(WaitUntil([&] {
        model = Model();
        return model.find("brick ") != std::string::npos;
    })) << "the template was not put down\n" << errors;
    const std::map<std::string, int> kinds = KindsOf(model);
    const int bricks = std::accumulate(kinds.begin(), kinds.end(), 0,
                                       [](int sum, const auto& kind) { return sum + kind.second; });
    ASSERT_GT(kinds.size(), 1u) << model;
    EXPECT_TRUE(Enabled("KIV.commands.editMode.exportBOM"));

    // "Building Guide" makes the guide behind its progress dialog, then opens it.
    Choose("VIEWMENU", "BUILDINGGUIDEMENUITEM");
    EXPECT_TRUE(WaitForAlert("Progress dialog: " + texts["GENERATINGBUILDINGGUIDE"] + "\n")) << errors;
    ASSERT_TRUE(WaitForGuide(true)) << "the guide mode did not open\n" << errors;
    EXPECT_FALSE(Enabled("KIV.commands.bgAutomaticMode.prevStep")) << "the guide starts at its beginning";
    EXPECT_TRUE(Enabled("KIV.commands.bgAutomaticMode.nextStep"));

    // The keys page through it. The first part comes and goes again; each step changes the
    // counter, the first one draws bricks, and a step back draws the bricks of the step before.
    const QImage start = Steady("guide start");
    const QImage firstPart = TypeAndWaitForAChange(kRight, start, GuideMiddle(), "first part");
    EXPECT_GT(ChangedShare(start, firstPart, GuideMiddle()), kBricksChanged);
    EXPECT_LT(ChangedShare(start, TypeAndWaitForAChange(kLeft, firstPart, GuideMiddle(), "part back"), GuideMiddle()),
              0.001)
        << "the part went again";
    const QImage step1 = TypeAndWaitForAChange(kPageDown, start, Counter(), "step 1");
    EXPECT_GT(ChangedShare(start, step1, GuideMiddle()), kBricksChanged) << "the first step draws bricks";
    const QImage step2 = TypeAndWaitForAChange(kPageDown, step1, Counter(), "step 2");
    const QImage shown = TypeAndWaitForAChange(kPageUp, step2, Counter(), "step back");
    EXPECT_LT(ChangedShare(step1, shown, view), 0.001) << "back at the first step";
    EXPECT_TRUE(Enabled("KIV.commands.bgAutomaticMode.prevStep"));

    // The slider dragged to its end shows the whole model; dragged back, the start again.
    DragTheSlider(true);
    EXPECT_TRUE(WaitUntil([&] { return !Enabled("KIV.commands.bgAutomaticMode.nextStep"); }))
        << "the slider's end is the guide's end";
    const QImage end = Steady("slider end");
    EXPECT_GT(ChangedShare(step1, end, GuideMiddle()), kBricksChanged) << "the whole model is drawn";
    DragTheSlider(false);
    EXPECT_TRUE(WaitUntil([&] { return !Enabled("KIV.commands.bgAutomaticMode.prevStep"); }))
        << "the slider's start is the guide's start";
    EXPECT_LT(ChangedShare(start, Steady("slider start"), GuideMiddle()), 0.001);

    // The web page: one picture per step, each named by the page, which parses as written.
    const std::string folder = File("web");
    fs::create_directories(folder);
    AnswerPanelsWith(folder);
    const std::size_t beforeExport = errors.size();
    Choose("FILEMENU", "HTMLBIMENUITEM");
    EXPECT_TRUE(WaitForAlert("Progress dialog: " + texts["GENERATEHTMLBI"] + "\n", beforeExport)) << errors;
    ASSERT_TRUE(WaitForAlert("Desktop opens: ", beforeExport)) << errors;
    const fs::path page = fs::path(folder) / "Building Instructions [No Name].html";
    const fs::path images = fs::path(folder) / "Building Instructions [No Name]-images";
    const std::size_t opened = errors.find("Desktop opens: ", beforeExport) + 15;
    const std::string url = errors.substr(opened, errors.find('\n', opened) - opened);
    EXPECT_EQ(fs::path(QUrl(QString::fromStdString(url)).toLocalFile().toStdString()), page) << url;
    ASSERT_TRUE(fs::exists(page)) << errors;
    const CheckerRun parsed = RunChecker(KIVMAKER_PAGE_CHECKER, page.string());
    ASSERT_TRUE(parsed.succeeded) << parsed.output;
    EXPECT_EQ(parsed.lines.back(), "elements closed in order") << parsed.output;
    const std::vector<std::string> pictures = LinesOf(parsed, "image");
    int steps = 0;
    while (fs::exists(images / ("Step" + std::to_string(steps + 1) + ".png")))
        ++steps;
    EXPECT_GT(steps, 2) << "a picture per step";
    for (int step = 1; step <= steps; ++step)
    {
        const std::string name = images.filename().string() + "/Step" + std::to_string(step) + ".png";
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), name), pictures.end()) << name;
    }
    for (const std::string& picture : pictures)
        EXPECT_TRUE(fs::exists(fs::path(folder) / picture)) << picture;
    EXPECT_EQ(QImage(QString::fromStdString((images / "Step1.png").string())).size(), QSize(800, 600));

    // Back in the edit mode, the parts list: a row per kind of brick with its picture.
    Choose("VIEWMENU", "EDITMODEMENUITEM");
    ASSERT_TRUE(WaitForGuide(false)) << errors;
    const std::string workbook = File("parts.xlsx");
    AnswerPanelsWith(workbook);
    Choose("FILEMENU", "EXPORTBOMMENUITEM");
    ASSERT_TRUE(WaitForFile(workbook, kZipEnd)) << errors;
    const CheckerRun read = RunChecker(KIVMAKER_WORKBOOK_CHECKER, workbook);
    ASSERT_TRUE(read.succeeded) << read.output;
    EXPECT_EQ(LinesOf(read, "sheets"), std::vector<std::string>{"1"}) << read.output;
    const std::vector<std::string> rows = LinesOf(read, "row");
    ASSERT_EQ(rows.size(), kinds.size() + 2) << read.output;
    EXPECT_EQ(rows.front(), "Brick|Name|Picture|Part|Color code|Quantity");
    EXPECT_EQ(rows.back(), "Total:|||||=SUM(F2:F" + std::to_string(kinds.size() + 1) + ")");
    std::multiset<std::string> listed;
    std::multiset<std::string> expected;
    int quantities = 0;
    for (std::size_t row = 1; row + 1 < rows.size(); ++row)
    {
        const std::vector<std::string> cells = Split(rows[row], '|');
        ASSERT_EQ(cells.size(), 6u) << rows[row];
        listed.insert(cells[3] + " x" + cells[5]);
        quantities += std::stoi(cells[5]);
    }
    for (const auto& [kind, count] : kinds)
        expected.insert(kind.substr(6, kind.find(' ', 6) - 6) + " x" + std::to_string(count));
    EXPECT_EQ(listed, expected) << read.output;
    EXPECT_EQ(quantities, bricks);
    std::string anchored;
    for (std::size_t row = 1; row <= kinds.size(); ++row)
        anchored += (row > 1 ? "," : "") + std::to_string(row);
    EXPECT_EQ(LinesOf(read, "images"), std::vector<std::string>{anchored}) << "one picture in each row";
    EXPECT_EQ(LinesOf(read, "dangling"), std::vector<std::string>{});

    // Saved, the model keeps its guide with the guide's camera changes; opened again, the guide
    // plays from the file without being made anew.
    const std::string saved = File("guided.qbz");
    AnswerPanelsWith(saved);
    x.TypeKey(kKeyS, kCommand);
    ASSERT_TRUE(WaitForFile(saved, kZipEnd)) << errors;
    const std::string document = ArchiveMember(saved, "IMAGE100.QBZML");
    const std::size_t guide = document.find("<BuildingInstruction");
    ASSERT_NE(guide, std::string::npos) << document;
    const std::string stored = document.substr(guide);
    EXPECT_NE(stored.find("<Step"), std::string::npos) << stored;
    EXPECT_NE(stored.find("<Camera cameraRef="), std::string::npos) << stored;

    AnswerPanelsWith("");
    x.TypeKey(kKeyN, kCommand);
    EXPECT_TRUE(WaitUntil([&] { return Model().find("brick ") == std::string::npos; })) << "New empties the view";
    AnswerPanelsWith(saved);
    x.TypeKey(kKeyO, kCommand);
    EXPECT_TRUE(WaitUntil([&] { return KindsOf(Model()) == kinds; })) << errors;
    const std::size_t beforeReplay = errors.size();
    Choose("VIEWMENU", "BUILDINGGUIDEMENUITEM");
    ASSERT_TRUE(WaitForGuide(true)) << errors;
    EXPECT_FALSE(Enabled("KIV.commands.bgAutomaticMode.prevStep")) << "the stored guide starts at its beginning";
    int replayed = 0;
    QImage now = Steady("replayed start");
    while (replayed <= steps && Enabled("KIV.commands.bgAutomaticMode.nextStep"))
    {
        ++replayed;
        now = TypeAndWaitForAChange(kPageDown, now, Counter(), "replayed step " + std::to_string(replayed));
    }
    EXPECT_EQ(replayed, steps) << "the stored guide has the steps of the one made";
    // Stepping keeps the camera; a part takes its step's camera. From the first part to the end
    // the stored guide shows the model as the guide made before showed it.
    DragTheSlider(false);
    EXPECT_TRUE(WaitUntil([&] { return !Enabled("KIV.commands.bgAutomaticMode.prevStep"); }));
    TypeAndWaitForAChange(kRight, Steady("replayed again"), GuideMiddle(), "replayed first part");
    DragTheSlider(true);
    EXPECT_TRUE(WaitUntil([&] { return !Enabled("KIV.commands.bgAutomaticMode.nextStep"); }));
    EXPECT_LT(ChangedShare(end, Steady("replayed end"), GuideMiddle()), 0.001)
        << "the stored guide's cameras are those of the guide made";
    EXPECT_EQ(errors.find("Progress dialog: ", beforeReplay), std::string::npos) << "nothing was made anew\n"
                                                                              << errors.substr(beforeReplay);

    x.TypeKey(kKeyQ, kCommand);
    ASSERT_TRUE(program.waitForFinished(30000));
    errors += program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_EQ(errors.find("Alert:"), std::string::npos) << "no failure was reported\n" << errors;
}

} // namespace GuideToPartsList
} // namespace VARO
