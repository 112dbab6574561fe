#include "Base/AString.h"
#include "Base/Platform.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The built program driven through its menu bar's keys: the file and print panels are answered
// by the scripts' panel answers, which the test's own script turns on.

namespace VARO {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = 120s;
constexpr xcb_keycode_t kKeyS = 39;
constexpr xcb_keycode_t kKeyQ = 24;

// The X side: the program's window by its process id, its pixels, and keys typed into it.
class ProgramWindow
{
public:
    ProgramWindow()
    {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            connection = x11->connection();
    }

    bool HasDisplay() const { return connection != nullptr; }
    bool IsFound() const { return window.has_value(); }

    bool Find(qint64 pid)
    {
        if (!window)
            window = MappedTopLevelOf(pid);
        return window.has_value();
    }

    QImage Grab() const
    {
        return window ? QGuiApplication::primaryScreen()->grabWindow(*window).toImage() : QImage();
    }

    // Presses and lets go of the key with the modifiers held, as the X server delivers it.
    void TypeKey(xcb_keycode_t key, uint16_t modifiers)
    {
        if (!window)
            return;
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, *window, XCB_CURRENT_TIME);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)})
        {
            xcb_key_press_event_t event = {};
            event.response_type = type;
            event.detail = key;
            event.time = XCB_CURRENT_TIME;
            event.root = screen->root;
            event.event = *window;
            event.child = XCB_NONE;
            event.event_x = 10;
            event.event_y = 10;
            event.state = modifiers;
            event.same_screen = 1;
            const uint32_t mask =
                type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            xcb_send_event(connection, false, *window, mask, reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection);
    }

private:
    std::optional<xcb_window_t> MappedTopLevelOf(qint64 pid)
    {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen("_NET_WM_PID"), "_NET_WM_PID"), nullptr);
        const xcb_atom_t pidAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(atom);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
        if (!tree)
            return std::nullopt;
        std::optional<xcb_window_t> found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr);
            const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                              *static_cast<const uint32_t*>(xcb_get_property_value(property)) == pid;
            free(property);
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (ours && viewable)
                found = children[i];
        }
        free(tree);
        return found;
    }

    xcb_connection_t* connection = nullptr;
    std::optional<xcb_window_t> window;
};

std::string ReadWhole(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A member of a zip archive as bytes; empty when the archive or the member cannot be read.
std::string ArchiveMember(const std::string& archivePath, const char* member)
{
    RegisterStorageFactories();
    const RefPointer<Directory> archive =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(archivePath.c_str())), false);
    if (!archive)
        return std::string();
    const RefPointer<File> file = archive->OpenFile(String(member), ModeRead, false, nullptr);
    if (!file)
        return std::string();
    std::string bytes(static_cast<std::size_t>(file->GetSize()), '\0');
    if (!bytes.empty() && !file->ReadAt(0, bytes.size(), bytes.data(), nullptr))
        return std::string();
    return bytes;
}

class KivmakerMenusGuiTest : public ::testing::Test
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

    std::string UserData() const { return home.Child("data") + "/VARO Company/VARO Kivmaker"; }
    std::string Report() const { return home.Child("report.txt"); }
    std::string Answers() const { return home.Child("answers.txt"); }

    // The shipped assets with the test's script run after the interface's own: it turns the
    // panel answers on when the edit mode is entered and says so.
    std::string AssetsWithPanelAnswers()
    {
        const fs::path assets = home.Child("assets");
        fs::create_directories(assets / "Scripts");
        for (const fs::directory_entry& entry : fs::directory_iterator(KIVMAKER_ASSETS))
        {
            if (entry.path().filename() != "Scripts")
                fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(KIVMAKER_ASSETS) / "Scripts"))
            fs::copy_file(entry.path(), assets / "Scripts" / entry.path().filename());
        std::string interface = ReadWhole(assets / "Scripts" / "KIV.xml");
        const std::size_t end = interface.rfind("</KIVScripts>");
        if (end == std::string::npos)
            return std::string();
        interface.insert(end, "<Include file=\"PanelAnswersTest.lua\"/>\n");
        std::ofstream(assets / "Scripts" / "KIV.xml", std::ios::trunc) << interface;
        std::ofstream(assets / "Scripts" / "PanelAnswersTest.lua")
            << "local report = io.open('" << Report() << "', 'w')\n"
            << "function Say(text) report:write(text, '\\n') report:flush() end\n"
            << "local enter = editMode.OnEnter\n"
            << "function editMode:OnEnter(...)\n"
            << "    KIV.AnswerPanelsFrom('" << Answers() << "')\n"
            << "    Say('answering')\n"
            << "    if enter then return enter(self, ...) end\n"
            << "end\n";
        return assets.string();
    }

    void Start(const std::string& assets)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.Native()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(home.Child("data")));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("KIVMAKER_ALERTS", "stderr");
        environment.insert("KIVMAKER_ASSETS", QString::fromStdString(assets));
        program.setProcessEnvironment(environment);
        program.start(QString(KIVMAKER_EXECUTABLE), QStringList());
        ASSERT_TRUE(program.waitForStarted(10000)) << KIVMAKER_EXECUTABLE;
    }

    // Polls until the check passes, the program ends or the time is up.
    bool WaitUntil(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + kTimeout;
        while (Clock::now() < deadline && program.state() == QProcess::Running)
        {
            QCoreApplication::processEvents();
            errors += program.readAllStandardError().toStdString();
            if (done())
                return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // The next panel's answer, then the menu key that opens it; waits until the answer's
    // file is there and holds the text that ends it.
    bool ChooseFromMenu(xcb_keycode_t key, uint16_t modifiers, const std::string& path, const std::string& ending)
    {
        std::ofstream(Answers(), std::ios::trunc) << path << "\n";
        x.TypeKey(key, modifiers);
        return WaitUntil([&] {
            const std::string bytes = ReadWhole(path);
            return !ending.empty() && bytes.find(ending) != std::string::npos;
        });
    }

    void ExpectCleanExit()
    {
        ASSERT_TRUE(program.waitForFinished(30000));
        errors += program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(program.exitCode(), 0) << errors;
    }

    Testing::TemporaryFolder home{"kivmaker-menus"};
    ProgramWindow x;
    QProcess program;
    std::string errors;
};

// On the empty model of a first start, Save As through its menu key writes the archive its
// panel was answered with, and Quit's key ends the run normally.
TEST_F(KivmakerMenusGuiTest, SaveAsWritesTheAnsweredArchiveAndQuitEndsTheRun)
{
    const std::string assets = AssetsWithPanelAnswers();
    ASSERT_FALSE(assets.empty());
    ASSERT_NO_FATAL_FAILURE(Start(assets));
    ASSERT_TRUE(WaitUntil([&] {
        return x.Find(program.processId()) && ReadWhole(Report()).find("answering") != std::string::npos;
    })) << errors;

    const uint16_t command = XCB_MOD_MASK_CONTROL;
    const uint16_t commandShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    const std::string saved = home.Child("saved.qbz");
    // The archive is complete once its central directory's end record is written.
    ASSERT_TRUE(ChooseFromMenu(kKeyS, commandShift, saved, std::string("PK\x05\x06", 4))) << errors;
    const QImage preview = QImage::fromData(QByteArray::fromStdString(ArchiveMember(saved, "IMAGE100.PNG")), "PNG");
    EXPECT_EQ(preview.size(), QSize(128, 128)) << "the archive's preview picture";
    EXPECT_NE(ArchiveMember(saved, "IMAGE100.QBZML").find("<QBZML"), std::string::npos) << "the model";

    x.TypeKey(kKeyQ, command);
    ExpectCleanExit();
    EXPECT_EQ(errors.find("Alert:"), std::string::npos) << "no failure was reported\n" << errors;
}

} // namespace
} // namespace VARO
