#include "Base/Platform.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Storage/Zok/ZokkArchiveBuilder.h"
#include "Support/TemporaryFolder.h"

#include "../KIVLib/Web/LoopbackService.h"
#include "../KIVLib/Web/StoredZip.h"
#include "Base/Base64.h"
#include "DrivenProgramTest.h"
#include "ProgramWindow.h"
#include "ScriptedProgramRun.h"
#include "TestModels.h"
#include "ViewPixels.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// The built program driven through its menu bar's keys, on a fresh user data folder, with
// the driver's requests for what has no key.

namespace VARO {
namespace {

namespace fs = std::filesystem;
using Testing::ArchiveMember;
using Testing::EnglishTexts;
using Testing::ReadWholeFile;

constexpr xcb_keycode_t kKeyN = 57;
constexpr xcb_keycode_t kKeyO = 32;
constexpr xcb_keycode_t kKeyP = 33;
constexpr xcb_keycode_t kKeyQ = 24;
constexpr xcb_keycode_t kKeyS = 39;
constexpr uint16_t kCommand = XCB_MOD_MASK_CONTROL;
constexpr uint16_t kCommandShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
// Where the test's own web service answers the initialise call.
const char* const kInitialisePath = "service/integration.asmx/initialiseFabrikor";

// The designs of the bricks, sorted.
std::vector<u32> DesignsOf(const std::vector<Testing::PlacedDesign>& bricks)
{
    std::vector<u32> designs;
    for (const Testing::PlacedDesign& brick : bricks)
        designs.push_back(std::get<0>(brick));
    std::sort(designs.begin(), designs.end());
    return designs;
}

// The designs an LDraw file places ("1 colour x y z a b c d e f g h i 3001.dat"), sorted.
std::vector<u32> LDrawDesigns(const std::string& file)
{
    std::vector<u32> designs;
    std::istringstream lines(file);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind;
        std::string field;
        std::string last;
        fields >> kind;
        while (fields >> field)
            last = field;
        if (kind == "1" && last.find(".dat") != std::string::npos)
            designs.push_back(static_cast<u32>(std::stoul(last)));
    }
    std::sort(designs.begin(), designs.end());
    return designs;
}

// The text before the marker, or all of it.
std::string Before(const std::string& marker, const std::string& text)
{
    return text.substr(0, text.find(marker));
}

// The lines under the title in a menu bar's description, indented by a tab each; empty
// when the bar has no such title.
std::string EntriesOf(const std::string& menus, const std::string& title)
{
    std::istringstream lines(menus);
    std::string line;
    std::string entries;
    bool inside = false;
    while (std::getline(lines, line))
    {
        if (!line.empty() && line[0] != '\t')
            inside = line == title;
        else if (inside)
            entries += line + "\n";
    }
    return entries;
}

// The names of a folder's entries, sorted.
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// How many pixels are plainly coloured rather than white, grey or black.
int ColourfulPixels(const QImage& picture)
{
    int colourful = 0;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
            if (high - low > 60)
                ++colourful;
        }
    }
    return colourful;
}

// The pages of a PDF file: its page objects, not the page tree.
int PdfPages(const std::string& pdf)
{
    static const std::regex page("/Type\\s*/Page(?![s\\w])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

class KivmakerMenusGuiTest : public Testing::DrivenProgramTest
{
protected:
    KivmakerMenusGuiTest() : DrivenProgramTest("kivmaker-menus") {}

    // Types the menu key and waits until the file exists and holds the text that ends it.
    bool ChooseFromMenu(xcb_keycode_t key, uint16_t modifiers, const std::string& path, const std::string& ending)
    {
        AnswerPanelsWith(path);
        x.TypeKey(key, modifiers);
        return WaitForFile(path, ending);
    }

    Testing::Picture Grab() { return Testing::Measure(x.Grab()); }

    static bool ShowsTheRedBricks(const Testing::Picture& picture)
    {
        return picture.middle.red > picture.middle.total / 50;
    }

    // The start help stands over the view's middle with pictures of the models opened before.
    bool StartHelpShows() { return Run("return editMode.startHelp:GetVisible()") == "true"; }

    // Waits until the view in the window's middle shows red bricks, or none. Opening a model
    // puts the start help away; after New it is put away as a user would, to see the view.
    bool WaitForRedBricks(bool shown)
    {
        return WaitUntil([&] {
            if (StartHelpShows())
            {
                if (!shown)
                    Run("editMode:HideStartHelp()");
                return false;
            }
            return ShowsTheRedBricks(Grab()) == shown;
        });
    }

    // Opens the file through the menu key and waits until its bricks are drawn.
    void OpenAndExpectTheBricksDrawn(const std::string& path)
    {
        SCOPED_TRACE(path);
        AnswerPanelsWith(path);
        x.TypeKey(kKeyO, kCommand);
        EXPECT_TRUE(WaitForRedBricks(true)) << errors;
    }

    // New through its menu key on a model without changes: the view empties.
    void NewAndExpectAnEmptyView()
    {
        AnswerPanelsWith("");
        x.TypeKey(kKeyN, kCommand);
        EXPECT_TRUE(WaitForRedBricks(false)) << errors;
    }

    // A new run on the same user data folder, its driver answering afresh.
    void RestartAndWaitForTheDriver()
    {
        ASSERT_EQ(program.state(), QProcess::NotRunning);
        fs::remove(Report());
        fs::remove_all(Requests());
        fs::create_directories(Requests());
        requests = 0;
        StartAndWaitForTheDriver();
    }

    // The red pixels inside each control a grid of the interface shows, read from the window.
    std::vector<uint32_t> RedInEachCellOf(const std::string& grid)
    {
        std::vector<uint32_t> reds;
        for (const QImage& cell : CellsOf(grid))
            reds.push_back(Testing::Count(cell, false).red);
        return reds;
    }

    // The pixels of each control a grid of the interface shows, read from the window.
    std::vector<QImage> CellsOf(const std::string& grid)
    {
        std::vector<QImage> pictures;
        const QImage window = x.Grab();
        std::istringstream background(Run("local w, h = KIV.controlManager:GetBackground():GetSize() return h"));
        int viewHeight = 0;
        background >> viewHeight;
        // The interface fills the window under its menu bar.
        const int top = window.height() - viewHeight;
        const std::string cells = Run("local grid, cells = " + grid + R"lua(, ''
            for n = 1, grid:GetNumberOfControls() do
                local x, y, w, h = grid:GetControlRect(n)
                if x ~= nil then cells = cells .. x .. ' ' .. y .. ' ' .. w .. ' ' .. h .. '\n' end
            end
            return cells)lua");
        std::istringstream lines(cells);
        float left = 0;
        float y = 0;
        float width = 0;
        float height = 0;
        while (lines >> left >> y >> width >> height)
        {
            const QRect cell(static_cast<int>(left), top + static_cast<int>(y), static_cast<int>(width),
                             static_cast<int>(height));
            pictures.push_back(window.copy(cell));
        }
        return pictures;
    }

    // Waits until the grid shows `count` cells, each with a picture of the red bricks.
    bool WaitForRedPictures(const std::string& grid, std::size_t count)
    {
        std::vector<uint32_t> reds;
        const bool shown = WaitUntil([&] {
            reds = RedInEachCellOf(grid);
            return reds.size() == count &&
                   std::all_of(reds.begin(), reds.end(), [](uint32_t red) { return red > 200; });
        });
        std::string found;
        for (uint32_t red : reds)
            found += std::to_string(red) + " ";
        EXPECT_TRUE(shown) << grid << ": red pixels in each cell: " << found << "\n" << errors;
        return shown;
    }

    // Starts the program on the model with the service switched on at `site`, whose test
    // authority it trusts.
    void StartOnline(const std::string& site, const std::string& model)
    {
        arguments = {"-DoServerCall", "1", "-initialiseFabrikorURL",
                     QString::fromStdString(site + "/" + kInitialisePath), QString::fromStdString(model)};
        qputenv("KIVMAKER_TEST_CA",
                QByteArray::fromStdString(Testing::LoopbackService::CertificateFile("authority.pem")));
        StartAndWaitForTheDriver();
        qunsetenv("KIVMAKER_TEST_CA");
    }

    void QuitAndExpectACleanExit()
    {
        x.TypeKey(kKeyQ, kCommand);
        ASSERT_TRUE(program.waitForFinished(30000));
        errors += program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << errors;
    }

};

// The menu bar as the user sees it and the palette's content on a first start; then a
// screenshot and a printout of an opened model, and Quit's key ending the run.
TEST_F(KivmakerMenusGuiTest, TheMenuBarOffersTheDocumentCommandsAndTheirResultsAreWritten)
{
    const std::string model = File("red bricks.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksDocument(), model));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());

    std::map<std::string, std::string> text = EnglishTexts();
    const std::string menus = Run("return KIV.DescribeMenuBar()");
    const struct
    {
        const char* title;
        std::vector<std::pair<const char*, const char*>> entries;
    } expected[] = {
        {"FILEMENU",
         {{"NEWMENUITEM", "Ctrl+N"},
          {"OPENMENUITEM", "Ctrl+O"},
          {"IMPORTMENUITEM", ""},
          {"EXPORTMENUITEM", ""},
          {"SAVEMENUITEM", "Ctrl+S"},
          {"SAVEASMENUITEM", "Ctrl+Shift+S"},
          {"SCREENSHOTMENUITEM", ""},
          {"PRINTMENUITEM", "Ctrl+P"},
          {"UPLOADMODELMENUITEM", ""}}},
        {"EDITMENU",
         {{"UNDOMENUITEM", "Ctrl+Z"},
          {"REDOMENUITEM", "Ctrl+Shift+Z"},
          {"GROUPTOLIBRARYMENUITEM", ""},
          {"PREFERENCESMENUITEM", "Ctrl+,"}}},
        {"VIEWMENU", {{"RESETVIEWMENUITEM", ""}, {"EDITMODEMENUITEM", ""}}},
        {"HELPMENU", {{"MANUALMENUITEM", ""}, {"ABOUTMENUITEM", ""}}},
    };
    for (const auto& menu : expected)
    {
        SCOPED_TRACE(menu.title);
        const std::string entries = EntriesOf(menus, text[menu.title]);
        ASSERT_FALSE(entries.empty()) << menus;
        for (const auto& [key, shortcut] : menu.entries)
        {
            const std::string line = "\t" + text[key] + (*shortcut ? std::string("\t") + shortcut : "") + "\n";
            EXPECT_NE(entries.find(line), std::string::npos) << key << " in\n" << entries;
        }
    }
    // The application's own menu quits with the key; Quit is in the bar once.
    EXPECT_NE(menus.find("\tCtrl+Q\n"), std::string::npos) << menus;
    EXPECT_EQ(menus.find("Quit"), menus.rfind("Quit")) << menus;

    // The palette holds the shipped bags: each installed, none left out.
    const fs::path installed = home.Child("data") + "/VARO Company/VARO Kivmaker/Palettes";
    const std::vector<std::string> shipped = NamesIn(fs::path(KIVMAKER_ASSETS) / "Palettes");
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(NamesIn(installed), shipped);

    // Printing needs bricks to print.
    OpenAndExpectTheBricksDrawn(model);
    const std::string view = Run("local w, h = KIV.sceneControl:GetSize() return w .. ' ' .. h");
    int width = 0;
    int height = 0;
    std::istringstream(view) >> width >> height;
    ASSERT_GT(width, 0) << view;
    const std::string screenshot = File("screenshot.png");
    AnswerPanelsWith(screenshot);
    Run("KIV.commands.common.screenShot:Do()");
    ASSERT_TRUE(WaitForFile(screenshot, "IEND")) << errors;
    EXPECT_EQ(QImage(QString::fromStdString(screenshot)).size(), QSize(width, height));
    // It shows the bricks the window shows, though taken outside a paint of the window.
    const Testing::Picture window = Grab();
    const Testing::Picture shot = Testing::Measure(QImage(QString::fromStdString(screenshot)));
    EXPECT_GE(shot.whole.red, window.whole.red * 9 / 10) << "red in the window: " << window.whole.red;

    const std::string printout = File("printout.pdf");
    ASSERT_TRUE(ChooseFromMenu(kKeyP, kCommand, printout, "%%EOF")) << errors;
    EXPECT_EQ(PdfPages(ReadWholeFile(printout)), 1);

    QuitAndExpectACleanExit();
    EXPECT_EQ(errors.find("Alert:"), std::string::npos) << "no failure was reported\n" << errors;
}

// Open reads every format the program knows and draws the bricks; New guards unsaved
// changes; Save As, Import and Export write files that open again with the same bricks.
TEST_F(KivmakerMenusGuiTest, ModelsOpenSaveImportAndExportThroughTheMenus)
{
    const std::string document = Testing::RedBricksDocument();
    ASSERT_FALSE(document.empty());
    const std::string archive = File("red bricks.qbz");
    const std::string current = File("red bricks.qbzml");
    const std::string older = File("older.qbzml");
    const std::string ldraw = File("red bricks.ldr");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(document, archive));
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(document, current));
    ASSERT_NO_FATAL_FAILURE(Testing::WriteOlderRedBricksFile(older));
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksLDraw(), ldraw));
    const std::vector<Testing::PlacedDesign> bricks = Testing::BricksOfFile(archive);
    ASSERT_EQ(bricks.size(), 3u);
    std::map<std::string, std::string> text = EnglishTexts();
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());

    for (const std::string& file : {archive, current})
    {
        OpenAndExpectTheBricksDrawn(file);
        NewAndExpectAnEmptyView();
    }

    // An LDraw model opens as a new, untitled model: New asks before its changes are lost,
    // under the untitled name, and a cancelled save keeps it.
    OpenAndExpectTheBricksDrawn(ldraw);
    AnswerPanelsWith("");
    x.TypeKey(kKeyN, kCommand);
    EXPECT_TRUE(WaitForAlert("Alert: " + Before("%s", text["SAVECHANGESTO"]) + Before("%s", text["Untitled"])))
        << errors;
    EXPECT_NE(errors.find(text["CHANGESWILLBELOST"]), std::string::npos) << errors;
    LetTheProgramCatchUp();
    EXPECT_TRUE(ShowsTheRedBricks(Grab())) << "the model stays";

    // Save As writes a QBZ with its preview that holds the same bricks.
    const std::string saved = File("saved.qbz");
    ASSERT_TRUE(ChooseFromMenu(kKeyS, kCommandShift, saved, std::string("PK\x05\x06", 4))) << errors;
    const QImage preview = QImage::fromData(QByteArray::fromStdString(ArchiveMember(saved, "IMAGE100.PNG")), "PNG");
    EXPECT_EQ(preview.size(), QSize(128, 128)) << "the archive's preview picture";
    EXPECT_GT(Testing::Measure(preview).whole.red, 128u * 128u / 10) << "the preview shows the bricks framed";
    EXPECT_EQ(DesignsOf(Testing::BricksOfFile(saved)), LDrawDesigns(Testing::RedBricksLDraw()));

    // Imported bricks change the saved model: New asks under the file's name.
    errors.clear();
    AnswerPanelsWith(ldraw);
    Run("KIV.commands.editMode.import:Do()");
    AnswerPanelsWith("");
    x.TypeKey(kKeyN, kCommand);
    std::string title = text["SAVECHANGESTO"];
    title.replace(title.find("%s"), 2, "saved.qbz");
    EXPECT_TRUE(WaitForAlert("Alert: " + title + "\n" + text["CHANGESWILLBELOST"])) << errors;
    // Its first answer saves in place; the imported bricks, still on the pointer and so not in
    // the file, keep the model open. Another tool drops them, as the user chose; then New
    // empties the view.
    LetTheProgramCatchUp();
    EXPECT_TRUE(ShowsTheRedBricks(Grab())) << "the model stays";
    Run("KIV.commands.editMode.singleSelectionTool:Do()");
    x.TypeKey(kKeyN, kCommand);
    EXPECT_TRUE(WaitForRedBricks(false)) << errors;

    // Export writes the formats it offers; each opens again with the same bricks.
    OpenAndExpectTheBricksDrawn(archive);
    for (const char* name : {"exported.qbzml", "exported.ldr"})
    {
        SCOPED_TRACE(name);
        const std::string exported = File(name);
        AnswerPanelsWith(exported);
        Run("KIV.commands.editMode.export:Do()");
        ASSERT_TRUE(WaitForFile(exported, "3003")) << errors;
    }
    EXPECT_EQ(Testing::BricksOfFile(File("exported.qbzml")), bricks);
    EXPECT_EQ(LDrawDesigns(ReadWholeFile(File("exported.ldr"))), DesignsOf(bricks));
    NewAndExpectAnEmptyView();
    OpenAndExpectTheBricksDrawn(File("exported.qbzml"));
    NewAndExpectAnEmptyView();
    OpenAndExpectTheBricksDrawn(File("exported.ldr"));
    // The converted model is saved aside before the next one comes.
    AnswerPanelsWith(File("aside.qbz"));
    x.TypeKey(kKeyN, kCommand);
    EXPECT_TRUE(WaitForRedBricks(false)) << errors;
    EXPECT_EQ(DesignsOf(Testing::BricksOfFile(File("aside.qbz"))), DesignsOf(bricks));

    // An older model is opened after the question, answered yes.
    errors.clear();
    OpenAndExpectTheBricksDrawn(older);
    EXPECT_NE(errors.find(text["LOADOFOLDMODELS"]), std::string::npos) << errors;

    // Quit asks about the converted older model; its first answer saves it where the panel says.
    const std::string last = File("last.qbz");
    AnswerPanelsWith(last);
    QuitAndExpectACleanExit();
    EXPECT_EQ(Testing::BricksOfFile(last), bricks);
}

// Models opened and a group kept as a template come back at the next start: the start help
// shows a picture of each in its recent models and its templates.
TEST_F(KivmakerMenusGuiTest, TheStartHelpShowsPicturesOfTheRecentModelsAndTheTemplates)
{
    const std::string document = Testing::RedBricksDocument();
    const std::string archive = File("red bricks.qbz");
    const std::string current = File("red bricks.qbzml");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(document, archive));
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(document, current));
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());
    // The first start installed the shipped templates; the current brand's show with pictures.
    const fs::path groups = home.Child("data") + "/VARO Company/VARO Kivmaker/LibraryGroups";
    const fs::path shipped = fs::path(KIVMAKER_ASSETS) / "LibraryGroups";
    const auto entries = [](const fs::path& folder) {
        return std::distance(fs::recursive_directory_iterator(folder), fs::recursive_directory_iterator());
    };
    ASSERT_GT(entries(shipped), 0);
    EXPECT_EQ(entries(groups), entries(shipped));
    const std::string templates = "KIV.controls.editMode.templatePaletteControl";
    const std::size_t brandTemplates = NamesIn(shipped / "KIV").size();
    EXPECT_EQ(brandTemplates, 3u);
    std::vector<QImage> cells;
    EXPECT_TRUE(WaitUntil([&] {
        cells = CellsOf(templates);
        return cells.size() == brandTemplates &&
               std::all_of(cells.begin(), cells.end(), [](const QImage& cell) { return ColourfulPixels(cell) > 200; });
    })) << cells.size() << " templates shown";
    OpenAndExpectTheBricksDrawn(archive);
    NewAndExpectAnEmptyView();
    OpenAndExpectTheBricksDrawn(current);
    Run("KIV.commands.editMode.selectAll:Do() KIV.commands.editMode.groupToLibrary:Do()");
    EXPECT_EQ(entries(groups), entries(shipped) + 1) << "one template more, in its brand's folder";
    AnswerPanelsWith("");
    QuitAndExpectACleanExit();

    ASSERT_NO_FATAL_FAILURE(RestartAndWaitForTheDriver());
    WaitForRedPictures("KIV.controls.editMode.recentModelsControl", 2);
    // The saved group is a template more; the start help's one row shows the first three.
    EXPECT_TRUE(WaitUntil([&] {
        cells = CellsOf(templates);
        return cells.size() == brandTemplates + 1 &&
               std::all_of(cells.begin(), cells.begin() + brandTemplates,
                           [](const QImage& cell) { return ColourfulPixels(cell) > 200; });
    })) << cells.size() << " templates shown";

    // Pressing a template carries it over the view: the model counts as changed. (The run
    // ends with it carried; closing now would keep the window open with it.)
    const std::string untitled = x.Title();
    ASSERT_FALSE(untitled.empty() || untitled.back() == '*') << untitled;
    Run("local grid = " + templates + R"lua(
        local x, y, w, h = grid:GetControlRect(1)
        local view = KIV.sceneControl
        local left, top = view:GetWindowPosition()
        view:ClickPointer(x + w / 2 - left, y + h / 2 - top)
        view:MovePointer(100, 100))lua");
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == untitled + "*"; })) << x.Title();
}

// Help's manual reaches the desktop as the manual's file URL and About shows the program's
// name and version; an empty model file is refused as damaged and kept out of the recent
// models; imported bricks still on the pointer survive a save, and a close that follows asks,
// saves, says they are not part of the model and closes; New's and Print's keys work with the
// focus in the building view.
TEST_F(KivmakerMenusGuiTest, HelpDamagedFilesAndCarriedBricksAnswerAsAUserExpects)
{
    std::map<std::string, std::string> text = EnglishTexts();
    const std::string archive = File("red bricks.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksDocument(), archive));
    const std::string empty = File("empty.qbz");
    std::ofstream(empty).flush();
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());
    const std::string untitled = text["Untitled"].substr(0, text["Untitled"].find(" %s"));
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == untitled; })) << x.Title();

    Run("KIV.commands.common.openManual:Do()");
    EXPECT_TRUE(WaitForAlert("/Help/en-manual/en-manual.html\n")) << errors;
    EXPECT_NE(errors.find("Desktop opens: file:///"), std::string::npos) << errors;
    Run("kiv.commands.about:Do()");
    EXPECT_TRUE(WaitForAlert("Alert: " + text["ABOUTMENUITEM"] + "\nVARO Kivmaker\n" + text["VERSION"] + " "))
        << errors;

    // The empty file leaves the open model as it was.
    OpenAndExpectTheBricksDrawn(archive);
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz"; })) << x.Title();
    errors.clear();
    AnswerPanelsWith(empty);
    x.TypeKey(kKeyO, kCommand);
    EXPECT_TRUE(WaitForAlert("Alert: " + text["UNABLETOLOADFILE"] + "\n" + text["PARSER_LOADFILEERROR"])) << errors;
    const std::string recent = Run("return base.GetPreference('RecentModels') or ''");
    EXPECT_NE(recent.find("red bricks.qbz"), std::string::npos) << recent;
    EXPECT_EQ(recent.find("empty.qbz"), std::string::npos) << recent;
    EXPECT_TRUE(ShowsTheRedBricks(Grab()));
    EXPECT_EQ(x.Title(), "red bricks.qbz");

    // Imported bricks hang on the pointer: Save writes the model without them and the model
    // stays changed; closing asks, saves, says the carried bricks are not in it, and closes.
    AnswerPanelsWith(archive);
    Run("KIV.commands.editMode.import:Do()");
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz*"; })) << x.Title();
    const auto written = fs::last_write_time(archive);
    x.TypeKey(kKeyS, kCommand);
    EXPECT_TRUE(WaitUntil([&] { return fs::last_write_time(archive) != written; })) << errors;
    EXPECT_EQ(Testing::BricksOfFile(archive).size(), 3u);
    LetTheProgramCatchUp();
    EXPECT_EQ(x.Title(), "red bricks.qbz*") << "the carried bricks are still a change";
    std::string asked = text["SAVECHANGESTO"];
    asked.replace(asked.find("%s"), 2, "red bricks.qbz");
    errors.clear();
    x.AskToClose();
    EXPECT_TRUE(WaitForAlert("Alert: " + asked + "\n" + text["CHANGESWILLBELOST"])) << errors;
    ASSERT_TRUE(program.waitForFinished(30000)) << "the window closes after the save\n" << errors;
    errors += program.readAllStandardError().toStdString();
    EXPECT_NE(errors.find("Alert: red bricks.qbz\n" + text["CARRIEDBRICKSNOTSAVED"]), std::string::npos) << errors;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
    EXPECT_EQ(program.exitCode(), 0) << errors;
    EXPECT_EQ(Testing::BricksOfFile(archive).size(), 3u);

    // Bricks imported again and dropped by another tool, as the user chose: the model is
    // still changed, and New's key asks, saves, then empties the view.
    ASSERT_NO_FATAL_FAILURE(RestartAndWaitForTheDriver());
    OpenAndExpectTheBricksDrawn(archive);
    AnswerPanelsWith(archive);
    Run("KIV.commands.editMode.import:Do()");
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz*"; })) << x.Title();
    Run("KIV.commands.editMode.singleSelectionTool:Do()");
    errors.clear();
    AnswerPanelsWith("");
    x.TypeKey(kKeyN, kCommand);
    EXPECT_TRUE(WaitForAlert("Alert: " + asked + "\n" + text["CHANGESWILLBELOST"])) << errors;
    EXPECT_TRUE(WaitForRedBricks(false)) << errors;
    EXPECT_EQ(Testing::BricksOfFile(archive).size(), 3u);

    // Print's key with a model to print, the focus in the building view.
    OpenAndExpectTheBricksDrawn(archive);
    Run("local view = KIV.sceneControl local w, h = view:GetSize() view:ClickPointer(w - 5, h - 5)");
    const std::string printout = File("printout.pdf");
    ASSERT_TRUE(ChooseFromMenu(kKeyP, kCommand, printout, "%%EOF")) << errors;
    QuitAndExpectACleanExit();
}

// A model named on the command line is the document: the title names it, Save writes back
// to it without asking where, and it is among the recent models.
TEST_F(KivmakerMenusGuiTest, AModelNamedOnTheCommandLineIsTheDocument)
{
    const std::string archive = File("red bricks.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksDocument(), archive));
    arguments = {QString::fromStdString(archive)};
    ASSERT_NO_FATAL_FAILURE(StartAndWaitForTheDriver());
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz" && ShowsTheRedBricks(Grab()); }))
        << x.Title();
    const std::string recent = Run("return base.GetPreference('RecentModels') or ''");
    EXPECT_NE(recent.find("red bricks.qbz"), std::string::npos) << recent;

    Run("KIV.commands.editMode.selectAll:Do() KIV.commands.editMode.groupBricks:Do()");
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz*"; })) << x.Title();
    // No panel would be answered: Save must know the file.
    AnswerPanelsWith("");
    const auto written = fs::last_write_time(archive);
    x.TypeKey(kKeyS, kCommand);
    EXPECT_TRUE(WaitUntil([&] { return fs::last_write_time(archive) != written; })) << errors;
    EXPECT_NE(ArchiveMember(archive, "IMAGE100.QBZML").find("<Group"), std::string::npos);
    EXPECT_TRUE(WaitUntil([&] { return x.Title() == "red bricks.qbz"; })) << x.Title();
    EXPECT_EQ(Testing::BricksOfFile(archive).size(), 3u);
    QuitAndExpectACleanExit();
}

// The service's answer to the initialise call: the application version it offers (its major
// part), its download page, and the upload address of the brand.
std::string InitialiseReply(const std::string& site, const std::string& major, const std::string& downloadPage,
                            const std::string& collections = "")
{
    return "<reply><applicationVersionMajor>" + major + "</applicationVersionMajor>"
           "<applicationVersionMinor>0</applicationVersionMinor>"
           "<applicationVersionProduct>0</applicationVersionProduct>"
           "<collectionURL>" + site + "/collections</collectionURL><collections>" + collections + "</collections>"
           "<geometryURL>" + site + "/geometry</geometryURL>"
           "<installerURL_PC/><installerURL_MAC/><installerURL_LINUX>" + downloadPage + "</installerURL_LINUX>"
           "<shipToCountries>Denmark|DK|default</shipToCountries>"
           "<generateBGBeforeUpload>0</generateBGBeforeUpload>"
           "<configURLs><brand name=\"KIV\"><uploadModelURL>" + site + "/upload</uploadModelURL>"
           "</brand></configURLs><countryCurrency>DK|DKK</countryCurrency></reply>";
}

// The fields of a form the service received, Base64 decoded ("+" and "/" come escaped).
std::string UploadedField(const std::string& request, const std::string& name)
{
    const std::string form = request.substr(request.find("\r\n\r\n") + 4);
    const std::size_t start = form.find(name + "=");
    if (start == std::string::npos)
        return std::string();
    const std::size_t from = start + name.size() + 1;
    std::string text = form.substr(from, form.find('&', from) - from);
    for (const auto& [escaped, plain] : {std::pair<std::string, char>{"%2B", '+'}, {"%2F", '/'}})
    {
        for (std::size_t at = text.find(escaped); at != std::string::npos; at = text.find(escaped))
            text.replace(at, 3, 1, plain);
    }
    BasicArray<u8> bytes;
    if (!Base64Decode(AString(text.c_str()), bytes))
        return std::string();
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

// With the service switched on, the start asks it for content, and a saved model goes up
// through the upload command: the service gets the model and a square picture, the page
// address follows, and the browser is asked to show it.
TEST_F(KivmakerMenusGuiTest, AModelUploadedThroughTheServiceLandsOnItsPage)
{
    Testing::LoopbackService service(Testing::LoopbackService::Options{});
    const std::string site = "https://127.0.0.1:" + std::to_string(service.GetPort());
    const std::string page = "https://127.0.0.1/page?id=9";
    service.AddFixture(kInitialisePath, InitialiseReply(site, "0", "https://127.0.0.1/download"));
    service.AddFixture("geometry/BrickVersion.xml", "<BrickSets/>");
    service.AddFixture("upload", "<r><resultURL>" + site + "/result?id=9&amp;site=kiv</resultURL>"
                                 "<errorDescription/><error/></r>");
    service.AddFixture("result", "<script>location='" + page + "';</script>");

    const std::string model = File("red bricks.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksDocument(), model));
    ASSERT_NO_FATAL_FAILURE(StartOnline(site, model));
    EXPECT_TRUE(WaitForRedBricks(true)) << errors;
    // Saved anew as a model file of the user's, which is what goes up.
    const std::string saved = File("saved.qbz");
    AnswerPanelsWith(saved);
    Run("KIV.commands.editMode.saveAs:Do()");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(saved); })) << errors;
    EXPECT_EQ(Run("return tostring(KIV.commands.common.uploadToSempra:GetEnable())"), "true") << errors;

    Run("KIV.commands.common.uploadToSempra:Do()");
    ASSERT_TRUE(WaitUntil([&] { return errors.find("Open URL: " + page) != std::string::npos; })) << errors;
    std::string upload;
    for (const std::string& request : service.Requests())
    {
        if (request.rfind("POST /upload ", 0) == 0)
            upload = request;
    }
    ASSERT_FALSE(upload.empty());
    const std::string received = File("received.qbz");
    std::ofstream(received, std::ios::binary) << UploadedField(upload, "model");
    const std::vector<Testing::PlacedDesign> bricks = Testing::BricksOfFile(received);
    EXPECT_EQ(bricks.size(), 3u) << "the model as received";
    EXPECT_EQ(bricks, Testing::BricksOfFile(saved));
    const std::string picture = UploadedField(upload, "modelImage");
    ASSERT_GE(picture.size(), 24u);
    const QImage image = QImage::fromData(QByteArray::fromStdString(picture), "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), image.height()) << "a square picture";
    QuitAndExpectACleanExit();
    EXPECT_EQ(errors.find("Alert:"), std::string::npos) << errors;
}

// A newer application on offer: its download page opens, nothing is downloaded, and the
// start goes on offline, so there is nothing to upload to.
TEST_F(KivmakerMenusGuiTest, ANewerApplicationOnOfferOnlyOpensItsPage)
{
    Testing::LoopbackService service(Testing::LoopbackService::Options{});
    const std::string site = "https://127.0.0.1:" + std::to_string(service.GetPort());
    service.AddFixture(kInitialisePath, InitialiseReply(site, "99", "https://127.0.0.1/download"));
    service.AddFixture("geometry/BrickVersion.xml", "<BrickSets/>");
    const std::string model = File("red bricks.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksDocument(), model));
    ASSERT_NO_FATAL_FAILURE(StartOnline(site, model));
    EXPECT_TRUE(WaitForRedBricks(true)) << errors;
    EXPECT_NE(errors.find("Open URL: https://127.0.0.1/download\n"), std::string::npos) << errors;
    EXPECT_EQ(Run("return tostring(KIV.commands.common.uploadToSempra:GetEnable())"), "false") << "offline";
    const std::vector<std::string> received = service.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].rfind(std::string("POST /") + kInitialisePath + " ", 0), 0u) << received[0].substr(0, 80);
    QuitAndExpectACleanExit();
}

// A collection archive holding one bag of `design` bricks, packed from a folder made here.
std::string CollectionArchive(const std::string& folder, const std::string& bagName, const std::string& design)
{
    fs::create_directories(folder + "/bag");
    std::ofstream(folder + "/bag/Info.baxml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BAXML versionMajor=\"1\" versionMinor=\"0\">"
        << "<Bag name=\"" << bagName << "\" brand=\"KIV\" version=\"1.0.0.0\" countable=\"1\" brandFilter=\"1\"/></BAXML>\n";
    std::ofstream(folder + "/bag/Extra.paxml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PAXML versionMajor=\"1\" versionMinor=\"0\"><Bag>"
        << "<Brick designID=\"" << design << "\" materialID=\"21\" quantity=\"2\"/></Bag></PAXML>\n";
    RegisterStorageFactories();
    const RefPointer<Directory> source =
        RootDirectory::Get()->OpenDirectory(Testing::NativeFile(folder + "/bag"), false);
    const RefPointer<Directory> target = RootDirectory::Get()->OpenDirectory(Testing::NativeFile(folder), false);
    ZokkArchiveBuilder builder;
    const RefPointer<File> archive =
        target ? target->OpenFile(String("packed.zok"), ModeWrite, true, nullptr) : nullptr;
    if (!source || !archive || !builder.AddTree(source.Get()) || !builder.Write(archive.Get()))
        return std::string();
    return ReadWholeFile(folder + "/packed.zok");
}

// The start screen against a service that offers a brick set one level above the shipped one,
// adding a design, and a collection the user lacks: afterwards the database is at that level
// and holds the new design, the user's palettes are the offered collection alone, and the
// palette offers the new bag's brick.
TEST_F(KivmakerMenusGuiTest, TheStartScreenBringsNewBricksAndANewCollection)
{
    Testing::LoopbackService service(Testing::LoopbackService::Options{});
    const std::string site = "https://127.0.0.1:" + std::to_string(service.GetPort());
    const std::string shipped = KIVMAKER_SHIPPED_DATABASE;
    const std::string primitive = ReadWholeFile(shipped + "/Primitives/3001.xml");
    const std::string geometry = ReadWholeFile(shipped + "/Primitives/Lod0/3001.g");
    ASSERT_FALSE(primitive.empty() || geometry.empty());
    const std::string update = "<update version=\"1.1.0.0\"><add><file path=\"Primitives/99001.xml\"/>"
                               "<file path=\"Primitives/Lod0/99001.g\"/></add>"
                               "<overwrite><file path=\"info.xml\"/></overwrite></update>";
    const std::string info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Info><Bricks version=\"1.1.0.0\"/></Info>\n";
    service.AddFixture(kInitialisePath, InitialiseReply(site, "0", "https://127.0.0.1/download", "Extra|1.0"));
    service.AddFixture("geometry/BrickVersion.xml",
                       "<BrickSets><BrickSet version=\"1.1.0.0\"><File name=\"patch.zip\"/></BrickSet></BrickSets>");
    service.AddFixture("geometry/patch.zip",
                       Testing::StoredZip({{"DB/", ""},
                                           {"DB/update.xml", update},
                                           {"DB/info.xml", info},
                                           {"DB/Primitives/", ""},
                                           {"DB/Primitives/99001.xml", primitive},
                                           {"DB/Primitives/Lod0/", ""},
                                           {"DB/Primitives/Lod0/99001.g", geometry}}));
    const std::string collection = CollectionArchive(File("collection"), "Extra Box", "99001");
    ASSERT_FALSE(collection.empty());
    service.AddFixture("collections/Extra.zok", collection);

    const std::string model = File("red bricks.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(Testing::RedBricksDocument(), model));
    ASSERT_NO_FATAL_FAILURE(StartOnline(site, model));
    EXPECT_EQ(Run("return KIV.brickDatabase:GetBrickSetVersion()"), "1.1") << errors;
    // The bag pop-up's entries, shown or not: the new bag among them, the shipped one gone.
    const std::string hasBag = "return tostring(KIV.brickPaletteControl:IsBagItemSelected("
                               "KIV.controls.editMode.filterControlBox, '%s') ~= nil)";
    for (const auto& [bag, offered] : {std::pair<std::string, const char*>{"Extra Box", "true"},
                                       {"KIV Starter Box", "false"}})
    {
        std::string lua = hasBag;
        lua.replace(lua.find("%s"), 2, bag);
        EXPECT_EQ(Run(lua), offered) << bag << "\n" << errors;
    }
    QuitAndExpectACleanExit();

    const std::string userData = Testing::UserDataUnder(home.Native());
    EXPECT_EQ(NamesIn(userData + "/Palettes"), std::vector<std::string>{"Extra.zok"});
    EXPECT_EQ(ReadWholeFile(userData + "/Palettes/Extra.zok"), collection);
    RegisterStorageFactories();
    const RefPointer<Directory> database =
        RootDirectory::Get()->OpenDirectory(Testing::NativeFile(userData + "/db.zok"), false);
    ASSERT_TRUE(database) << "the user's database";
    EXPECT_TRUE(database->OpenFile(BasicArray<String>{String("Primitives"), String("99001.xml")}, ModeRead, false,
                                   nullptr))
        << "the new design";
    EXPECT_EQ(errors.find("Alert:"), std::string::npos) << errors;
}

} // namespace
} // namespace VARO
