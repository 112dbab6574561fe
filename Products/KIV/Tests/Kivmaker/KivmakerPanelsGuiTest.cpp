#include "Base/AString.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/StoredModelSupport.h"
#include "Support/TemporaryFolder.h"

#include "ScriptedProgramRun.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

// The edit screen's tool panels in the real program: a driver script groups a small hinged
// model (one red hinge brick between two plates), turns to the hinge tool, selects the hinge,
// opens the groups panel and the colour grid; on a printable tile it opens the decoration
// chooser. After each step the test grabs the program's window and finds what the step drew.

namespace VARO {
namespace PanelsSession {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The waits end when what they wait for shows; this bound only ends a session that never gets
// there, and it is generous enough for the Debug build on a machine loaded many times over.
constexpr int kPatienceMs = 10 * 60 * 1000;
constexpr u32 kRed = 21;
constexpr u32 kPlate1x2 = 3023;
// The hinge brick is one brick of two parts, its base and its top, turning on the pivot.
constexpr u32 kHingeBrick = 75102;
constexpr u32 kHingeBase = 3937;
constexpr u32 kHingeTop = 3938;
constexpr float kPlateHeight = 0.32f;
constexpr float kHingePivotY = kPlateHeight + 0.56f;

// Where the screen's pieces stand in the window, as the edit screen's layout places them: the
// view starts right of the palette and its tab, the dial stands in the view's top left corner,
// the groups panel along the right under the document buttons.
constexpr int kPaletteWidth = 300;
constexpr int kViewLeft = kPaletteWidth + 12;
constexpr int kDialLeft = kViewLeft + 15;
constexpr int kDialSide = 146;
constexpr int kGroupPanelWidth = 244;
constexpr int kGroupPanelRight = 12;
constexpr int kGroupTreeTop = 112 + 84;

Matrix3D At(float height)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(0.0f, height, 0.0f));
    return placement;
}

// The steps of the hinged model's session: the hinge tool with the hinge selected, the groups
// panel and the colour grid. Where the angle rows' buttons stand is said before the first grab
// that waits for them.
const char* const kHingedSession = R"lua(
return {
    Grab('start'),
    function() commands.selectAll:Do() commands.groupBricks:Do() commands.hingeTool:Do() end,
    function()
        local _, rootHeight = KIV.controlManager:GetBackground():GetSize()
        Say('root height ' .. rootHeight)
        local clientX, clientY = editMode:GetClientControl():GetPosition()
        local panelX, panelY = editMode.hingePanel:GetPosition()
        for row = 1, 3 do
            local button = editMode.hingePanel['minus' .. row]
            local x, y = button:GetPosition()
            local width, height = button:GetSize()
            Say(string.format('place minus%d %d %d %d %d', row, clientX + panelX + x, clientY + panelY + y,
                width, height))
        end
    end,
    Grab('hingeTool'),
    function() local x, y = Centre() KIV.sceneControl:MovePointer(x, y) end,
    function() local x, y = Centre() KIV.sceneControl:ClickPointer(x, y) editMode:ShowGroupPanel(true) end,
    Grab('panels'),
    function()
        editMode:TogglePopUp(KIV.controls.editMode.materialGridControl, editMode.palette.filterBar.colorsButton)
    end,
    Grab('colours'),
}
)lua";

constexpr u32 kTile2x2 = 3068;

// The decoration tool clicks the printable tile in the middle of the view.
const char* const kDecorationSession = R"lua(
return {
    Wait(3),
    Grab('start'),
    function() editMode.toolCommands.decorationTool:Do() end,
    function() local x, y = Centre() KIV.sceneControl:MovePointer(x, y) end,
    Wait(1),
    function() local x, y = Centre() KIV.sceneControl:ClickPointer(x, y) end,
    -- Script objects the chooser made for itself must outlive a full collection.
    function() collectgarbage('collect') end,
    Wait(2),
    Grab('chooser'),
}
)lua";

// The driver: each step of the session runs once the previous one was grabbed; a step that asks
// for a grab names it in the report and waits for the test's answer file.
const char* DriverScript()
{
    return R"lua(
local report = io.open(REPORT, 'w')
local function Say(text) report:write(text, '\n') report:flush() end
local commands = KIV.commands.editMode

local waitingFor = nil
local resumeAt = 0
local function Grab(name)
    return function() waitingFor = name Say('grab ' .. name) end
end
local function Wait(seconds)
    return function() resumeAt = os.time() + seconds end
end
local function Centre()
    local width, height = KIV.sceneControl:GetSize()
    return width / 2, height / 2
end

local steps = SessionSteps(Grab, Wait, Centre, Say)
table.insert(steps, function() Say('all steps ran') end)

-- The scene control exists once the edit mode is entered.
local next = 1
local function Step()
    if os.time() < resumeAt or next > #steps then return end
    if waitingFor ~= nil then
        local answer = io.open(GRABBED .. waitingFor)
        if answer == nil then return end
        answer:close()
        waitingFor = nil
    end
    local ok, message = pcall(steps[next])
    if not ok then Say('failed: ' .. tostring(message)) end
    next = next + 1
end

local started = false
local enter = editMode.OnEnter
function editMode:OnEnter(...)
    if enter then enter(self, ...) end
    if not started then
        started = true
        local driver = KIV.sceneControl
        function driver:OnUpdate() Step() end
        driver:ConnectUpdateObserver()
        Say('entered')
    end
end
)lua";
}

// The program's mapped top-level window, found by the process id the window manager protocol
// stores on it.
std::optional<xcb_window_t> WindowOfProcess(xcb_connection_t* connection, qint64 pid)
{
    const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
    if (!atom)
        return std::nullopt;
    const xcb_atom_t pidAtom = atom->atom;
    free(atom);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return std::nullopt;
    std::optional<xcb_window_t> found;
    const int count = xcb_query_tree_children_length(tree);
    for (int index = 0; index < count && !found; ++index)
    {
        const xcb_window_t candidate = xcb_query_tree_children(tree)[index];
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, candidate, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, candidate), nullptr);
        const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                          *static_cast<const uint32_t*>(xcb_get_property_value(property)) == uint32_t(pid);
        if (ours && attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            found = candidate;
        free(property);
        free(attributes);
    }
    free(tree);
    return found;
}

// Pixels inside the area that differ between the two pictures and pass the test.
template <typename Test>
int ChangedPixels(const QImage& before, const QImage& after, const QRect& area, Test test)
{
    const QRect inside = area.intersected(after.rect()).intersected(before.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
        {
            const QRgb now = after.pixel(x, y);
            count += now != before.pixel(x, y) && test(QColor(now)) ? 1 : 0;
        }
    return count;
}

// Pixels inside the area that pass the test.
template <typename Test>
int CountPixels(const QImage& picture, const QRect& area, Test test)
{
    const QRect inside = area.intersected(picture.rect());
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(QColor(picture.pixel(x, y))) ? 1 : 0;
    return count;
}

bool AnyColour(const QColor&)
{
    return true;
}

bool Red(const QColor& colour)
{
    return colour.red() > 120 && colour.green() < colour.red() / 2 && colour.blue() < colour.red() / 2;
}

bool Vivid(const QColor& colour)
{
    return colour.hsvSaturation() > 110 && colour.value() > 60;
}

bool Ink(const QColor& colour)
{
    return colour.lightness() < 110;
}

bool Light(const QColor& colour)
{
    return colour.lightness() > 220;
}

// The sign on a button, enabled or greyed.
bool Sign(const QColor& colour)
{
    return colour.lightness() < 180;
}

bool Yellow(const QColor& colour)
{
    return Vivid(colour) && colour.hsvHue() > 40 && colour.hsvHue() < 70;
}

bool Black(const QColor& colour)
{
    return colour.value() < 60;
}

class KivmakerPanelsGuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsCreated());
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            connection = x11->connection();
        ASSERT_NE(connection, nullptr) << "no X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
        MovePointerOutOfTheWindow();
    }

    // The pointer starts in the middle of the screen, over the model: whether the program
    // hears of it there before a grab depends on timing, and a hovered brick shows its box.
    void MovePointerOutOfTheWindow()
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0,
                         static_cast<int16_t>(screen->width_in_pixels - 1),
                         static_cast<int16_t>(screen->height_in_pixels - 1));
        xcb_flush(connection);
    }

    // The model the building function fills, as a plain QBZML file.
    using ModelBuilding = std::function<void(Testing::StoredModelBuilder&, StorageScene2&)>;

    std::string WriteModel(const ModelBuilding& build)
    {
        RegisterStorageFactories();
        RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_SHIPPED_DATABASE)), false);
        if (!folder)
            return std::string();
        RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
        if (!database->Load(true, false))
            return std::string();
        StorageScene2 model;
        model.metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        Testing::StoredModelBuilder builder(database.Get());
        build(builder, model);
        AString document;
        RefPointer<ModelSaverQBZML5> saver = Make<ModelSaverQBZML5>();
        saver->WriteDocument(document, model);
        const std::string path = home.Child("model.qbzml");
        std::ofstream(path, std::ios::binary).write(document.GetData(), document.GetLength());
        return path;
    }

    // The driver's settings and the session's steps ahead of the driver itself.
    std::string DriverSource(const std::string& model, const char* session) const
    {
        std::string source = "local REPORT = '" + Report() + "'\n";
        source += "local GRABBED = '" + home.Child("grabbed-") + "'\n";
        source += "local MODEL = '" + model + "'\n";
        source += "local function SessionSteps(Grab, Wait, Centre, Say)\n";
        source += "local commands = KIV.commands.editMode\n";
        source += std::string(session) + "\nend\n";
        return source + DriverScript();
    }

    // The shipped assets, the driver included last in the interface's entry file.
    std::string Assets(const std::string& model, const char* session)
    {
        const fs::path assets = home.Child("assets");
        Testing::CopyAssetsWithOwnScripts(KIVMAKER_ASSETS, assets);
        const fs::path entry = assets / "Scripts" / "KIV.xml";
        std::string interface = Testing::ReadWholeFile(entry.string());
        interface.insert(interface.rfind("</KIVScripts>"), "<Include file=\"PanelsDriver.lua\"/>\n");
        std::ofstream(entry) << interface;
        std::ofstream(assets / "Scripts" / "PanelsDriver.lua") << DriverSource(model, session);
        return assets.string();
    }

    std::string Report() const { return home.Child("report.txt"); }

    // What a grab waits for, by the grab's name: the window showing what the test needs of it.
    // The window is grabbed again and again until it does; a grab with no check fails the test.
    using Readiness = std::map<std::string, std::function<bool(const QImage&)>>;

    // Runs the program on the model through the session's steps, grabbing its window whenever
    // a step asks.
    void RunAndGrab(const ModelBuilding& build, const char* session, const Readiness& ready)
    {
        // The content a first start installs: the brick library and the palettes with their colours.
        Testing::InstallShippedLibrary(home.Native(), KIVMAKER_ASSETS);
        fs::copy(fs::path(KIVMAKER_ASSETS) / "Palettes", fs::path(Testing::UserDataUnder(home.Native())) / "Palettes",
                 fs::copy_options::recursive);
        const std::string model = WriteModel(build);
        ASSERT_FALSE(model.empty());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.Native()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(home.Child("data")));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("KIVMAKER_ASSETS", QString::fromStdString(Assets(model, session)));
        program.setProcessEnvironment(environment);
        program.start(QString(KIVMAKER_UNDER_TEST_EXECUTABLE), {"-DoStartupChecks", "0", QString::fromStdString(model)});
        ASSERT_TRUE(program.waitForStarted(kPatienceMs)) << KIVMAKER_UNDER_TEST_EXECUTABLE;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        std::optional<xcb_window_t> window;
        while (std::chrono::steady_clock::now() < deadline && program.state() == QProcess::Running)
        {
            QCoreApplication::processEvents();
            report = Testing::ReadWholeFile(Report());
            if (report.find("all steps ran") != std::string::npos)
                break;
            if (!window)
                window = WindowOfProcess(connection, program.processId());
            const std::string asked = LastGrabAsked();
            if (window && !asked.empty() && !pictures.count(asked))
            {
                const auto check = ready.find(asked);
                if (check == ready.end())
                {
                    ADD_FAILURE() << "nothing says when the grab \"" << asked << "\" is ready";
                    break;
                }
                const QImage grabbed = QGuiApplication::primaryScreen()->grabWindow(*window).toImage();
                if (check->second(grabbed))
                {
                    pictures[asked] = grabbed;
                    std::ofstream(home.Child("grabbed-" + asked)).flush();
                }
            }
            std::this_thread::sleep_for(100ms);
        }
        program.terminate();
        if (!program.waitForFinished(20000))
        {
            program.kill();
            program.waitForFinished(10000);
        }
        errors = program.readAllStandardError().toStdString();
        ASSERT_NE(report.find("all steps ran"), std::string::npos) << report << errors;
        EXPECT_EQ(report.find("failed"), std::string::npos) << report;
    }

    // Where the driver said a control stands, in a grabbed picture: the window's content, whose
    // height the driver gave, starts under the menu bar.
    QRect PlaceIn(const QImage& picture, const std::string& name) const
    {
        const std::size_t at = report.find("place " + name + " ");
        const std::size_t root = report.find("root height ");
        if (at == std::string::npos || root == std::string::npos)
            return QRect();
        double x = 0.0, y = 0.0, width = 0.0, height = 0.0, rootHeight = 0.0;
        std::istringstream(report.substr(at + 7 + name.size())) >> x >> y >> width >> height;
        std::istringstream(report.substr(root + 12)) >> rootHeight;
        const int top = picture.height() - static_cast<int>(rootHeight);
        return QRect(static_cast<int>(x), top + static_cast<int>(y), static_cast<int>(width),
                     static_cast<int>(height));
    }

    std::string LastGrabAsked() const
    {
        const std::size_t at = report.rfind("grab ");
        if (at == std::string::npos)
            return std::string();
        const std::size_t end = report.find('\n', at);
        return report.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
    }

    Testing::TemporaryFolder home{"kivmaker-panels"};
    xcb_connection_t* connection = nullptr;
    std::map<std::string, QImage> pictures;
    std::string report;
    std::string errors;
};

// Where the decoration chooser opens, at the click in the middle of the view, and where the
// model shows.
QRect AroundTheViewsMiddle(const QImage& picture)
{
    return QRect(kViewLeft, picture.height() / 2 - 80, picture.width() - kViewLeft, 220);
}

// Where the hinge test looks in its pictures: the hinge tool's inputs at the view's bottom right
// under the groups panel, the angle dial in the view's top left corner, the groups panel's tree
// along the right and the colour grid beside the palette.
QRect HingeInputsIn(const QImage& picture)
{
    return QRect(picture.width() - kGroupPanelRight - kGroupPanelWidth, picture.height() / 2,
                 kGroupPanelWidth, picture.height() / 2);
}

QRect DialArea()
{
    return QRect(kDialLeft, 0, kDialSide, kDialSide + 60);
}

QRect GroupTreeIn(const QImage& picture)
{
    return QRect(picture.width() - kGroupPanelRight - kGroupPanelWidth + 8, kGroupTreeTop,
                 kGroupPanelWidth - 20, picture.height() - kGroupTreeTop);
}

QRect ColourGridIn(const QImage& picture)
{
    return QRect(kViewLeft, 0, picture.width() - kViewLeft - kGroupPanelRight - kGroupPanelWidth,
                 picture.height());
}

constexpr int kDialPixels = kDialSide * kDialSide / 8;

TEST_F(KivmakerPanelsGuiTest, TheHingePanelsTheGroupTreeAndTheColourGridDrawTheirPictures)
{
    // A button's face is light with the sign on it.
    const auto faceShown = [this](const QImage& picture, const char* button) {
        const QRect face = PlaceIn(picture, button).adjusted(3, 3, -3, -3);
        return !face.isEmpty() && CountPixels(picture, face, Light) > face.width() * face.height() / 2 &&
               CountPixels(picture, face, Sign) > 3;
    };
    const auto minusButtonsShown = [faceShown](const QImage& picture) {
        return faceShown(picture, "minus1") && faceShown(picture, "minus2") && faceShown(picture, "minus3");
    };
    // Each grab waits until the window shows what its step drew.
    const Readiness ready = {
        {"start",
         [](const QImage& picture) {
             return CountPixels(picture, AroundTheViewsMiddle(picture), Red) > 100;
         }},
        {"hingeTool",
         [this, minusButtonsShown](const QImage& picture) {
             return ChangedPixels(pictures["start"], picture, HingeInputsIn(picture), Ink) > 60 &&
                    minusButtonsShown(picture);
         }},
        {"panels",
         [this, minusButtonsShown](const QImage& picture) {
             const QImage& before = pictures["hingeTool"];
             return ChangedPixels(before, picture, DialArea(), AnyColour) > kDialPixels &&
                    ChangedPixels(before, picture, GroupTreeIn(picture), Red) > 200 &&
                    minusButtonsShown(picture);
         }},
        {"colours",
         [this](const QImage& picture) {
             return ChangedPixels(pictures["panels"], picture, ColourGridIn(picture), Vivid) > 2000;
         }},
    };
    ASSERT_NO_FATAL_FAILURE(RunAndGrab(
        [](Testing::StoredModelBuilder& builder, StorageScene2& model) {
            // A plate, the hinge brick on it and a plate on the hinge's top.
            builder.Add(model, kPlate1x2, At(0.0f), kRed);
            RefPointer<StorageScene2::Brick> hinge = Make<StorageScene2::Brick>();
            hinge->designID = kHingeBrick;
            hinge->parts.Append(builder.MakePart(*hinge, kHingeBase, At(kPlateHeight), kRed));
            hinge->parts.Append(builder.MakePart(*hinge, kHingeTop, At(kHingePivotY), kRed));
            model.bricks.Append(hinge);
            builder.Add(model, kPlate1x2, At(kHingePivotY + 0.4f), kRed);
        },
        kHingedSession, ready));
    for (const char* step : {"start", "hingeTool", "panels", "colours"})
        ASSERT_TRUE(pictures.count(step) && !pictures[step].isNull()) << step;
    const QImage& start = pictures["start"];
    const QImage& hingeTool = pictures["hingeTool"];
    const QImage& panels = pictures["panels"];
    const QImage& colours = pictures["colours"];

    // The hinge tool's inputs appear at the view's bottom right, under the groups panel: buttons
    // with their signs.
    EXPECT_GT(ChangedPixels(start, hingeTool, HingeInputsIn(start), Ink), 60);

    // The minus buttons of the angle rows show their own picture, enabled or not, and no square
    // painted over them: a light face with the sign on it.
    for (const char* step : {"hingeTool", "panels"})
        for (const char* button : {"minus1", "minus2", "minus3"})
        {
            const QImage& picture = pictures[step];
            const QRect face = PlaceIn(picture, button).adjusted(3, 3, -3, -3);
            ASSERT_FALSE(face.isEmpty()) << button << "\n" << report;
            const int area = face.width() * face.height();
            EXPECT_GT(CountPixels(picture, face, Light), area / 2) << step << ' ' << button;
            EXPECT_GT(CountPixels(picture, face, Sign), 3) << step << ' ' << button;
        }

    // Selecting the hinge brings the angle dial into the view's top left corner.
    EXPECT_GT(ChangedPixels(hingeTool, panels, DialArea(), AnyColour), kDialPixels);

    // The groups panel along the right shows the group's picture: the red bricks.
    EXPECT_EQ(ChangedPixels(start, hingeTool, GroupTreeIn(start), Red), 0);
    EXPECT_GT(ChangedPixels(hingeTool, panels, GroupTreeIn(start), Red), 200);

    // The colour grid opens beside the palette with its swatches in many colours.
    EXPECT_GT(ChangedPixels(panels, colours, ColourGridIn(start), Vivid), 2000);
}

// The chooser shows on a light panel with the tile's pictures: the checker's black and the
// arrow's yellow among them.
struct ChooserPixels
{
    int light = 0;
    int black = 0;
    int yellow = 0;

    ChooserPixels(const QImage& start, const QImage& chooser)
        : light(ChangedPixels(start, chooser, AroundTheViewsMiddle(start), Light)),
          black(ChangedPixels(start, chooser, AroundTheViewsMiddle(start), Black)),
          yellow(ChangedPixels(start, chooser, AroundTheViewsMiddle(start), Yellow))
    {
    }

    bool AllShown() const { return light > 3000 && black > 100 && yellow > 50; }
};

TEST_F(KivmakerPanelsGuiTest, TheDecorationChooserOpensOnAPrintableTileWithItsPicturesDrawn)
{
    // The pictures load after the chooser opens: each grab waits until the window shows what
    // it is taken for.
    const Readiness ready = {
        {"start", [](const QImage& picture) { return CountPixels(picture, AroundTheViewsMiddle(picture), Red) > 100; }},
        {"chooser", [this](const QImage& picture) { return ChooserPixels(pictures["start"], picture).AllShown(); }},
    };
    ASSERT_NO_FATAL_FAILURE(RunAndGrab(
        [](Testing::StoredModelBuilder& builder, StorageScene2& model) {
            StorageScene2::Brick* tile = builder.Add(model, kTile2x2, At(0.0f), kRed);
            // As the program stores it: a material for the decoration face too, 0 for the tile's own.
            tile->parts[0]->materials.Append(0);
        },
        kDecorationSession, ready));
    for (const char* step : {"start", "chooser"})
        ASSERT_TRUE(pictures.count(step) && !pictures[step].isNull()) << step;
    const ChooserPixels shown(pictures["start"], pictures["chooser"]);
    EXPECT_GT(shown.light, 3000);
    EXPECT_GT(shown.black, 100);
    EXPECT_GT(shown.yellow, 50);
}

} // namespace PanelsSession
} // namespace VARO
