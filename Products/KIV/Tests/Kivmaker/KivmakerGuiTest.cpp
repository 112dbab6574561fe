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

#include "DrivenProgramTest.h"
#include "ProgramWindow.h"
#include "TestModels.h"
#include "ViewPixels.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace VARO {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr u32 kRed = 21;
// Every wait ends when what it waits for happens (the window, a picture, a line, the exit);
// this bound only ends the wait on a program that never gets there, and it is generous
// enough for the Debug build on a machine loaded many times over.
constexpr auto kPatience = 10min;
constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());

class KivmakerGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsCreated());
        ASSERT_TRUE(x.HasDisplay()) << "no X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning)
        {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    // The document written to the test's folder under the name given.
    std::string WriteModel(const std::string& document, const std::string& name)
    {
        const std::string path = home.Child(name);
        Testing::WriteModelFile(document, path);
        return path;
    }

    // Walls of 2x4 bricks in running bond, side by side, until the model has `count` bricks:
    // a model that takes the program many seconds to load.
    static std::string WallsDocument(u32 count)
    {
        RefPointer<BrickDatabase> database = Testing::ShippedDatabase();
        if (!database)
            return std::string();
        StorageScene2 model;
        model.metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        Testing::StoredModelBuilder builder(database.Get());
        constexpr u32 rows = 10;
        constexpr u32 perRow = 10;
        constexpr float length = 3.2f;
        for (u32 wall = 0; model.bricks.GetSize() < count; ++wall)
        {
            const float x = 4.0f * static_cast<float>(wall % 50);
            const float z = 40.0f * static_cast<float>(wall / 50);
            for (u32 row = 0; row < rows; ++row)
            {
                const float shift = row % 2 == 0 ? 0.0f : length * 0.5f;
                for (u32 i = 0; i < perRow && model.bricks.GetSize() < count; ++i)
                    builder.Add(model, 3001, Testing::PlacedAt(Vector3(x, 0.96f * row, z + shift + length * i)), kRed);
            }
        }
        return Testing::QBZML5Document(model);
    }

    // The program with its own home, so no preferences or folders of the user are touched.
    void Start(const QStringList& arguments, const QString& executable = QString(KIVMAKER_UNDER_TEST_EXECUTABLE))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.Native()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(home.Child("data")));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        // The program finds its assets beside itself.
        environment.remove("KIVMAKER_ASSETS");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        program.start(executable, arguments);
        ASSERT_TRUE(program.waitForStarted(kPatienceMs)) << executable.toStdString();
    }

    // Grabs the program's window until the picture passes the check or the time is up;
    // the last counts either way.
    Testing::Picture WaitForPicture(const std::function<bool(const Testing::Picture&)>& good)
    {
        Testing::Picture last;
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && program.state() == QProcess::Running)
        {
            QCoreApplication::processEvents();
            if (x.Find(program.processId()))
            {
                const QImage grabbed = x.Grab();
                last = Testing::Measure(grabbed);
                if (last.middle.total > 0 && good(last))
                    return last;
            }
            std::this_thread::sleep_for(250ms);
        }
        return last;
    }

    // The floor fills the middle and the clear colour shows beyond its edges; then the
    // window is closed as the desktop closes it.
    void ExpectEmptyViewThenCloseIt()
    {
        const Testing::Picture picture = WaitForPicture([](const Testing::Picture& p) {
            return p.middle.other > p.middle.total / 2 && p.whole.clearColour > p.whole.total / 10;
        });
        ASSERT_TRUE(x.IsFound()) << "the program shows a window";
        EXPECT_GT(picture.middle.other, picture.middle.total / 2) << "the floor grid in the window's middle";
        EXPECT_GT(picture.whole.clearColour, picture.whole.total / 10) << "the view's clear colour around it";
        EXPECT_EQ(picture.whole.red, 0u) << "no bricks";
        x.AskToClose();
        ExpectCleanExit();
    }

    // Waits until the program's window shows; false when the program ends or the time is up first.
    bool WaitForWindow()
    {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline && program.state() == QProcess::Running)
        {
            if (x.FindWindowOf(program.processId()))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Reads the program's stderr until a line holds the text; false when the program ends
    // or the time is up first.
    bool WaitForError(const std::string& text)
    {
        const auto deadline = Clock::now() + kPatience;
        while (Clock::now() < deadline)
        {
            errors += program.readAllStandardError().toStdString();
            if (errors.find(text) != std::string::npos)
                return true;
            if (program.state() != QProcess::Running || errors.find("Model load: done") != std::string::npos)
                return false;
            program.waitForReadyRead(20);
        }
        return false;
    }

    void ExpectCleanExit()
    {
        ASSERT_TRUE(program.waitForFinished(kPatienceMs));
        errors += program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << "a clean quit (leak reports end with 1)\n" << errors;
    }

    // The milliseconds the trace line ending in the text carries, or -1.
    long long TracedAt(const std::string& text) const
    {
        const std::size_t at = errors.find(") " + text);
        const std::size_t start = errors.rfind("Elapsed(", at);
        if (at == std::string::npos || start == std::string::npos)
            return -1;
        return std::stoll(errors.substr(start + 8, at - start - 8));
    }

    // Every trace log the program wrote in its user data folder's "Logs", joined.
    std::string TraceLogs() const
    {
        std::string logs;
        std::error_code error;
        const std::filesystem::path folder = home.Child("data") + "/VARO Company/VARO Kivmaker/Logs";
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        {
            if (entry.path().extension() == ".log")
            {
                std::ifstream file(entry.path());
                logs.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            }
        }
        return logs;
    }

    Testing::TemporaryFolder home{"kivmaker-app"};
    Testing::ProgramWindow x;
    QProcess program;
    // What the program wrote to stderr, read when it ended.
    std::string errors;
};

TEST_F(KivmakerGuiTest, AModelNamedOnTheCommandLineIsDrawnInTheWindow)
{
    const std::string document = Testing::RedBricksDocument();
    ASSERT_FALSE(document.empty());
    const struct
    {
        std::string name;
        std::string content;
    } cases[] = {
        {"red bricks.qbzml", document},
        {"red bricks.qbz", document},
        {"red bricks.ldr", Testing::RedBricksLDraw()},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        x.Forget();
        errors.clear();
        const std::string model = WriteModel(entry.content, entry.name);
        ASSERT_NO_FATAL_FAILURE(Start({QString::fromStdString(model)}));

        const Testing::Picture picture =
            WaitForPicture([](const Testing::Picture& p) { return p.middle.red > p.middle.total / 20; });
        ASSERT_TRUE(x.IsFound()) << "the program shows a window";
        EXPECT_GT(picture.middle.red, picture.middle.total / 20)
            << "red " << picture.middle.red << " of " << picture.middle.total
            << " pixels in the window's middle";
        EXPECT_GT(picture.whole.clearColour + picture.whole.other, picture.whole.total / 10)
            << "with the floor and the clear colour around the model";

        // A termination request quits as closing the window does.
        program.terminate();
        ExpectCleanExit();
    }
}

// A helper program's exit code and everything it wrote.
struct HelperRun
{
    int exitCode = -1;
    std::string output;
};

HelperRun RunHelper(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    HelperRun run;
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.output = process.readAll().toStdString();
    return run;
}

// A model file as the program saves it: the document and its picture in one archive.
std::string WriteModelWithPicture(const std::string& path, const std::string& document, const std::string& picture)
{
    RegisterStorageFactories();
    std::ofstream(path, std::ios::binary).flush();
    RefPointer<Directory> archive = RootDirectory::Get()->OpenDirectory(Testing::NativeFile(path), false);
    if (!archive)
        return std::string();
    for (const auto& [name, content] : {std::pair<const char*, const std::string&>("IMAGE100.QBZML", document),
                                        std::pair<const char*, const std::string&>("IMAGE100.PNG", picture)})
    {
        const u64 size = content.size();
        RefPointer<File> member = archive->OpenFile(String(name), ModeRead | ModeWrite, true, &size);
        if (!member || !member->WriteAt(0, size, content.data(), nullptr))
            return std::string();
    }
    return path;
}

std::string SmallPNG()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Installed into a prefix as a package installs it, the program is one the desktop knows: its
// entry passes the desktop's validator and names the model types, its icons are in the hicolor
// theme, the MIME package is taken by the MIME database, the installed thumbnailer reads a
// saved model, and the program started through bin finds its assets and draws a model.
TEST_F(KivmakerGuiTest, TheInstalledProgramIsKnownToTheDesktopAndDrawsAModelWithItsAssets)
{
    const std::string prefix = home.Child("prefix");
    const HelperRun installed = RunHelper(KIVMAKER_CMAKE, {"--install", KIVMAKER_BINARY_DIR, "--prefix",
                                                           QString::fromStdString(prefix)});
    ASSERT_EQ(installed.exitCode, 0) << installed.output;

    const std::string entry = prefix + "/share/applications/kivmaker.desktop";
    const HelperRun validated = RunHelper("desktop-file-validate", {QString::fromStdString(entry)});
    EXPECT_EQ(validated.exitCode, 0) << validated.output;
    EXPECT_EQ(validated.output, "") << "no hints or warnings either";
    std::ifstream entryFile(entry);
    const std::string entryText((std::istreambuf_iterator<char>(entryFile)), std::istreambuf_iterator<char>());
    for (const char* line : {"\nExec=kivmaker %f\n", "\nIcon=kivmaker\n",
                             "\nMimeType=application/x-kivmaker-qbz;application/x-kivmaker-qbzml;\n"})
        EXPECT_NE(entryText.find(line), std::string::npos) << line << entryText;
    for (const char* icon : {"apps/kivmaker.svg", "mimetypes/application-x-kivmaker-qbz.svg",
                             "mimetypes/application-x-kivmaker-qbzml.svg"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/icons/hicolor/scalable/" + icon)) << icon;

    // The database tool reads the package and files each type it declares.
    // The prefix is one of the desktop's data folders, as a package's is.
    QProcessEnvironment desktop = QProcessEnvironment::systemEnvironment();
    desktop.insert("XDG_DATA_DIRS", QString::fromStdString(prefix + "/share:/usr/share"));
    desktop.insert("XDG_DATA_HOME", QString::fromStdString(home.Child("no-user-data")));
    const HelperRun mime =
        RunHelper("update-mime-database", {QString::fromStdString(prefix + "/share/mime")}, desktop);
    EXPECT_EQ(mime.exitCode, 0) << mime.output;
    EXPECT_EQ(mime.output, "") << "the MIME package reads without complaint";
    for (const char* type : {"x-kivmaker-qbz", "x-kivmaker-qbzml"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/share/mime/application/" + type + ".xml")) << type;

    // File managers ask the thumbnailer for a size and scale what it gives: the stored picture.
    const std::string picture = SmallPNG();
    const std::string document = Testing::RedBricksDocument();
    ASSERT_FALSE(document.empty());
    const std::string model = WriteModelWithPicture(home.Child("red bricks.qbz"), document, picture);
    ASSERT_FALSE(model.empty());
    const std::string thumbnail = home.Child("thumbnail.png");
    const HelperRun thumbnailer = RunHelper(QString::fromStdString(prefix + "/bin/qbz-thumbnailer"),
                                            {QString::fromStdString(model), QString::fromStdString(thumbnail), "256"});
    EXPECT_EQ(thumbnailer.exitCode, 0) << thumbnailer.output;
    std::ifstream thumbnailFile(thumbnail, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(thumbnailFile)), std::istreambuf_iterator<char>()), picture);

    // The program lies with its resources folder under lib; bin holds the way to start it.
    EXPECT_TRUE(std::filesystem::is_symlink(prefix + "/bin/kivmaker"));
    EXPECT_TRUE(std::filesystem::is_directory(prefix + "/lib/kivmaker/Assets"));
    ASSERT_NO_FATAL_FAILURE(Start({QString::fromStdString(model)}, QString::fromStdString(prefix + "/bin/kivmaker")));
    const Testing::Picture shown =
        WaitForPicture([](const Testing::Picture& p) { return p.middle.red > p.middle.total / 20; });
    ASSERT_TRUE(x.IsFound()) << "the installed program shows a window";
    EXPECT_GT(shown.middle.red, shown.middle.total / 20) << "and draws the model's red bricks";
    program.terminate();
    ExpectCleanExit();
}

TEST_F(KivmakerGuiTest, WithoutAModelTheFloorGridShowsAndClosingTheWindowQuits)
{
    // The start help would show the shipped templates' bricks over the view.
    ASSERT_NO_FATAL_FAILURE(Start({"-ShowStartHelp", "0"}));
    ExpectEmptyViewThenCloseIt();
}

// The first row of the view below the menu bar, and how many of its pixels and of the next
// rows' pixels are the white of the scripted toolbar.
struct TopOfView
{
    int firstRow = -1;
    int whiteInFirstRow = 0;
    int whiteBelow = 0;
};

bool IsWhite(QRgb pixel)
{
    return qRed(pixel) >= 250 && qGreen(pixel) >= 250 && qBlue(pixel) >= 250;
}

TopOfView FindTopOfView(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    TopOfView top;
    // Down the middle, the menu bar ends where the view's clear colour begins.
    for (int y = 0; y < image.height() / 4 && top.firstRow < 0; ++y)
    {
        if (std::abs(qRed(image.pixel(image.width() / 2, y)) - 204) <= 2)
            top.firstRow = y;
    }
    if (top.firstRow < 0)
        return top;
    for (int y = top.firstRow; y < std::min(image.height(), top.firstRow + 80); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
        {
            if (IsWhite(image.pixel(x, y)))
                ++(y == top.firstRow ? top.whiteInFirstRow : top.whiteBelow);
        }
    }
    return top;
}

// A first start installs the library and the palettes from the assets, then shows the
// interface the scripts make over an empty view, whole below the application's menu bar;
// its Quit key ends the program normally.
TEST_F(KivmakerGuiTest, AFirstStartInstallsTheContentAndShowsTheWholeInterfaceBelowTheMenuBar)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const Testing::Picture picture = WaitForPicture([](const Testing::Picture& p) {
        return p.middle.other > p.middle.total / 2 && p.whole.clearColour > p.whole.total / 10;
    });
    ASSERT_TRUE(x.IsFound()) << "the program shows a window";
    EXPECT_GT(picture.middle.other, picture.middle.total / 2) << "the floor grid in the window's middle";

    const std::string userData = home.Child("data") + "/VARO Company/VARO Kivmaker";
    EXPECT_TRUE(std::filesystem::is_regular_file(userData + "/db.zok"));
    std::error_code error;
    EXPECT_FALSE(std::filesystem::is_empty(userData + "/Palettes", error)) << error.message();

    const TopOfView top = FindTopOfView(x.Grab());
    ASSERT_GT(top.firstRow, 0) << "a menu bar above the view";
    EXPECT_EQ(top.whiteInFirstRow, 0) << "nothing of the interface is cut off at the view's top edge";
    EXPECT_GT(top.whiteBelow, 28 * 28) << "the toolbar shows below it";

    constexpr xcb_keycode_t kKeyQ = 24;
    x.TypeKey(kKeyQ, XCB_MOD_MASK_CONTROL);
    ExpectCleanExit();
}

// The share of the pixels where the console window opens, at (40, 10) to (400, 200) of the
// view, that differ from the same place in the first picture. The edit screen lies under
// that place, so the console shows as a change rather than as a colour.
double ChangedWhereTheConsoleOpens(const QImage& first, const QImage& picture, int firstRow)
{
    const QImage before = first.convertToFormat(QImage::Format_RGB32);
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int changed = 0;
    int total = 0;
    const int bottom = std::min({image.height(), before.height(), firstRow + 200});
    const int right = std::min({image.width(), before.width(), 400});
    for (int y = firstRow + 10; y < bottom; ++y)
    {
        for (int x = 40; x < right; ++x)
        {
            ++total;
            if (image.pixel(x, y) != before.pixel(x, y))
                ++changed;
        }
    }
    return total > 0 ? static_cast<double>(changed) / total : 0.0;
}

// The developer menu's key shows the script console over the view and hides it again.
TEST_F(KivmakerGuiTest, InDeveloperModeTheConsoleKeyShowsAndHidesTheConsole)
{
    ASSERT_NO_FATAL_FAILURE(Start({"-DeveloperMode", "1"}));
    WaitForPicture([](const Testing::Picture& p) {
        return p.middle.other > p.middle.total / 2 && p.whole.clearColour > p.whole.total / 10;
    });
    ASSERT_TRUE(x.IsFound()) << "the program shows a window";
    const int firstRow = FindTopOfView(x.Grab()).firstRow;
    ASSERT_GT(firstRow, 0);

    constexpr xcb_keycode_t kKeyL = 46;
    const uint16_t commandShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    const QImage first = x.Grab();
    std::vector<double> shares;
    for (int press = 0; press < 2; ++press)
    {
        x.TypeKey(kKeyL, commandShift);
        const bool shown = press == 0;
        // The next frames show the change.
        const auto deadline = Clock::now() + kPatience;
        double share = 0.0;
        do
        {
            std::this_thread::sleep_for(250ms);
            share = ChangedWhereTheConsoleOpens(first, x.Grab(), firstRow);
        } while (Clock::now() < deadline && (shown ? share < 0.25 : share > 0.05));
        shares.push_back(share);
    }
    // The console's white page matches the palette's where the two meet.
    EXPECT_GT(shares[0], 0.25) << "the console over the view";
    EXPECT_LT(shares[1], 0.05) << "the view alone again";
    x.AskToClose();
    ExpectCleanExit();
}

// A file named on the command line, as the desktop names it to open it, gets exactly the
// alerts File > Open gives for it, each with its true reason; the reasons also go to the
// error output. A file that does not open leaves the empty view; a good one gets no alert.
TEST_F(KivmakerGuiTest, AFileNamedOnTheCommandLineGetsTheAlertsFileOpenGives)
{
    const std::map<std::string, std::string> texts = Testing::EnglishTexts();
    const auto alert = [&texts](const char* title, const char* message) {
        return "Alert: " + texts.at(title) + "\n" + texts.at(message);
    };
    const std::string damaged = alert("UNABLETOLOADFILE", "PARSER_LOADFILEERROR");
    const std::string notOpened = alert("UNABLETOLOADFILE", "PATH_LOADFILEERROR");

    const std::string broken = home.Child("broken.qbzml");
    std::ofstream(broken) << "<QBZML versionMajor=\"5\"><Bricks><Brick";
    const std::string text = home.Child("notes.qbz");
    std::ofstream(text) << "A shopping list, not a model.\nBread\nMilk\n";
    const std::string empty = home.Child("empty.qbz");
    std::ofstream(empty).flush();
    const std::string cut = WriteModel(Testing::RedBricksDocument(), "cut.qbz");
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    const std::string folder = home.Child("folder.qbz");
    std::filesystem::create_directory(folder);
    const std::string unreadable = WriteModel(Testing::RedBricksDocument(), "unreadable.qbz");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // Permissions do not hold the superuser back: there the file is readable after all.
    const bool unreadableForUs = !std::ifstream(unreadable).is_open();
    const std::string unknownPart = home.Child("unknown part.ldr");
    std::ofstream(unknownPart) << Testing::RedBricksLDraw() << "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 987654.dat\n";
    // A part no mapping names, a printed brick and a brick left in LDraw's main colour.
    const std::string mixedLDraw = home.Child("printed and main colour.ldr");
    std::ofstream(mixedLDraw) << Testing::RedBricksLDraw() << "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 987654.dat\n"
                              << "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 3001p01.dat\n"
                              << "1 16 80 -24 0 1 0 0 0 1 0 0 0 1 3003.dat\n";
    const std::string mixedReport = "Alert: " + texts.at("DIALOGWARNING") + "\n" +
                                    texts.at("LEFTOUTPARTONLOAD") + ", " + texts.at("PRINTEDPARTONLOAD") +
                                    " " + texts.at("AND") + " " + texts.at("DEFAULTCOLOURPARTONLOAD");
    std::string guideDocument = Testing::RedBricksDocument();
    const std::size_t end = guideDocument.rfind("</QBZML>");
    ASSERT_NE(end, std::string::npos);
    guideDocument.insert(end, "<BuildingInstructions><BuildingInstruction><Step><PartRef partRef=\"999999\"/>"
                              "</Step></BuildingInstruction></BuildingInstructions>");
    const std::string unusableGuide = WriteModel(guideDocument, "unusable guide.qbzml");
    const std::string older = home.Child("older.qbzml");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteOlderRedBricksFile(older));
    const std::string good = WriteModel(Testing::RedBricksDocument(), "good.qbz");

    const struct
    {
        std::string path;
        std::vector<std::string> alerts;
        bool opens;
        std::string console;
    } cases[] = {
        {text, {damaged}, false, "cannot read the model"},
        {empty, {damaged}, false, "cannot read the model"},
        {cut, {damaged}, false, "cannot read the model"},
        {broken, {damaged}, false, "cannot read the model"},
        {folder, {notOpened}, false, "cannot read the model"},
        {unreadable, {notOpened}, false, "cannot read the model"},
        {home.Child("missing.qbzml"), {notOpened}, false, "cannot open the model"},
        {unknownPart, {alert("DIALOGWARNING", "LEFTOUTPARTONLOAD")}, true, ""},
        {mixedLDraw, {mixedReport}, true, ""},
        {unusableGuide, {alert("UNABLETOLOADFILE", "BI_LOADFILEERROR")}, true, ""},
        // The question File > Open asks, answered with its first button: open it anyway.
        {older, {alert("DIALOGWARNING", "LOADOFOLDMODELS")}, true, ""},
        {good, {}, true, ""},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.path);
        if (entry.path == unreadable && !unreadableForUs)
        {
            std::printf("[ SKIPPED  ] the unreadable file's row: this process reads it in spite of its "
                        "permissions (the superuser does)\n");
            continue;
        }
        x.Forget();
        errors.clear();
        ASSERT_NO_FATAL_FAILURE(Start({QString::fromStdString(entry.path)}));
        if (entry.opens)
        {
            // The bricks are drawn once the load has finished, and its report comes with that.
            WaitForPicture([](const Testing::Picture& p) { return p.middle.red > p.middle.total / 20; });
            if (!entry.alerts.empty())
            {
                EXPECT_TRUE(WaitForError(entry.alerts.back())) << errors;
            }
            // A quit request, which asks nothing of an older model opened untitled and changed.
            program.terminate();
            ExpectCleanExit();
        }
        else
        {
            EXPECT_TRUE(WaitForError(entry.alerts.back())) << errors;
            ExpectEmptyViewThenCloseIt();
        }
        EXPECT_EQ(Testing::AlertsIn(errors), entry.alerts) << errors;
        if (!entry.console.empty())
        {
            EXPECT_NE(errors.find(entry.console), std::string::npos) << errors;
        }
    }
}

// A stored instruction that names no part of the model costs the instruction, not the model:
// the bricks are drawn and the user gets the alert File > Open gives for it.
TEST_F(KivmakerGuiTest, AModelWhoseStoredInstructionCannotBeUsedOpensWithoutIt)
{
    const std::map<std::string, std::string> texts = Testing::EnglishTexts();
    const std::string alert = "Alert: " + texts.at("UNABLETOLOADFILE") + "\n" + texts.at("BI_LOADFILEERROR");
    std::string document = Testing::RedBricksDocument();
    const std::size_t end = document.rfind("</QBZML>");
    ASSERT_NE(end, std::string::npos);
    document.insert(end, "<BuildingInstructions><BuildingInstruction><Step><PartRef partRef=\"999999\"/></Step>"
                         "</BuildingInstruction></BuildingInstructions>");
    const std::string model = WriteModel(document, "unusable guide.qbzml");
    ASSERT_NO_FATAL_FAILURE(Start({QString::fromStdString(model)}));
    WaitForPicture([](const Testing::Picture& p) { return p.middle.red > p.middle.total / 20; });
    x.AskToClose();
    ExpectCleanExit();
    EXPECT_NE(errors.find(alert), std::string::npos) << errors;
    EXPECT_EQ(errors.find("cannot read the model"), std::string::npos) << errors;
}

TEST_F(KivmakerGuiTest, TimingReportsGoToTheTraceLogAndToStderrOnlyInDeveloperMode)
{
    const std::string model = WriteModel(Testing::RedBricksDocument(), "red bricks.qbzml");
    const std::string report = "Scene::BatchInsert update structure: Avg(";
    for (bool developer : {false, true})
    {
        SCOPED_TRACE(developer ? "developer mode" : "no developer mode");
        x.Forget();
        errors.clear();
        std::error_code error;
        std::filesystem::remove_all(home.Child("data"), error);
        // The samplers only run in a verbose run.
        QStringList arguments{"-verbose", "1", QString::fromStdString(model)};
        if (developer)
            arguments = QStringList{"-DeveloperMode", "1"} + arguments;
        ASSERT_NO_FATAL_FAILURE(Start(arguments));
        WaitForPicture([](const Testing::Picture& p) { return p.middle.red > p.middle.total / 20; });
        program.terminate();
        ExpectCleanExit();
        EXPECT_EQ(errors.find(report) != std::string::npos, developer) << errors;
        EXPECT_NE(TraceLogs().find(report), std::string::npos) << "the report is in the trace log";
    }
}

// A request to quit, at any moment of the start-up or of a load, stops the load with an empty
// scene and ends the program cleanly. The whole load of this model takes many seconds (over 30
// in the Debug build), so a load that went on to its end would be traced as done; developer
// mode traces the phases. However long the tear-down takes on a loaded machine, the test waits
// for the program's end.
TEST_F(KivmakerGuiTest, AQuitRequestDuringTheStartOrALoadEndsItSoonAndCleanly)
{
    const std::string model = WriteModel(WallsDocument(10000), "walls.qbzml");
    const struct
    {
        const char* phase;
        bool sceneBuilt;
    } cases[] = {
        // As soon as the window shows, long before the start-up is over.
        {"", false},
        {"Model load: reading", false},
        {"Model load: making the bricks", true},
        {"Model load: testing for collisions", true},
        {"Model load: connecting the bricks", true},
        {"Model load: building the physics", true},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.phase);
        errors.clear();
        ASSERT_NO_FATAL_FAILURE(Start({"-DeveloperMode", "1", QString::fromStdString(model)}));
        if (*entry.phase == '\0')
            ASSERT_TRUE(WaitForWindow());
        else
            ASSERT_TRUE(WaitForError(entry.phase)) << errors;
        program.terminate();
        ASSERT_NO_FATAL_FAILURE(ExpectCleanExit());
        EXPECT_EQ(errors.find("Model load: done"), std::string::npos) << errors;
        if (entry.sceneBuilt)
        {
            // The tick that saw the request stopped the load, and the scene was emptied after it.
            const long long stopping = TracedAt("Model load: stopping");
            const long long stopped = TracedAt("Model load: stopped, the scene is empty");
            ASSERT_GE(stopping, 0) << errors;
            EXPECT_GE(stopped, stopping) << errors;
        }
    }
}

} // namespace
} // namespace VARO
