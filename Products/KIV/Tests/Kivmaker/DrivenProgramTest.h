#pragma once

#include "Base/Platform.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/TemporaryFolder.h"

#include "ProgramWindow.h"
#include "ScriptedProgramRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The built program with its test hooks on a fresh user data folder, driven from a test: the
// file and print panels are answered by the scripts' panel answers, alerts, progress dialogs
// and the desktop go to stderr (alerts answered with their first button), and a driver script
// run after the interface's own carries out the test's requests for what has no key: each
// request is a file of Lua the driver runs on the next view update, its result written to the
// report.

namespace VARO {
namespace Testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDriverTimeout = 120s;

inline const char* DriverScript()
{
    return R"lua(
local report = io.open(REPORT, 'w')
local function Say(text) report:write(text, '\n') report:flush() end

local served = 0
local function Serve()
    local file = io.open(REQUESTS .. '/' .. (served + 1) .. '.lua', 'r')
    if file == nil then return end
    local code = file:read('*a')
    file:close()
    served = served + 1
    local chunk, problem = loadstring(code)
    local ok, result = false, problem
    if chunk ~= nil then ok, result = pcall(chunk) end
    Say('request ' .. served .. (ok and ' done' or ' failed'))
    Say(tostring(result))
    Say('end of ' .. served)
end

-- The view exists once the edit mode is entered; its updates serve the requests.
local started = false
local enter = editMode.OnEnter
function editMode:OnEnter(...)
    KIV.AnswerPanelsFrom(ANSWERS)
    if enter then enter(self, ...) end
    if not started then
        started = true
        local driver = KIV.sceneControl
        driver:WatchProgressDialogs()
        function driver:OnUpdate() Serve() end
        driver:ConnectUpdateObserver()
        Say('answering')
    end
end
)lua";
}

// The English texts of the shipped table, by key.
inline std::map<std::string, std::string> EnglishTexts()
{
    std::map<std::string, std::string> texts;
    std::ifstream table(KIVMAKER_ENGLISH_TEXTS);
    std::string line;
    while (std::getline(table, line))
    {
        const std::size_t tab = line.find('\t');
        if (!line.empty() && line[0] != '#' && tab != std::string::npos)
            texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return texts;
}

// Every "Alert: " the program wrote, title and message, in order.
inline std::vector<std::string> AlertsIn(const std::string& errors)
{
    std::vector<std::string> alerts;
    const std::string marker = "Alert: ";
    for (std::size_t at = errors.find(marker); at != std::string::npos; at = errors.find(marker, at + 1))
    {
        const std::size_t titleEnd = errors.find('\n', at);
        const std::size_t messageEnd = titleEnd == std::string::npos ? titleEnd : errors.find('\n', titleEnd + 1);
        alerts.push_back(errors.substr(at, messageEnd == std::string::npos ? std::string::npos : messageEnd - at));
    }
    return alerts;
}

// A member of a zip archive as bytes; empty when the archive or the member cannot be read.
inline std::string ArchiveMember(const std::string& archivePath, const char* member)
{
    RegisterStorageFactories();
    const RefPointer<Directory> archive =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(archivePath.c_str())), false);
    const RefPointer<File> file = archive ? archive->OpenFile(String(member), ModeRead, false, nullptr) : nullptr;
    if (!file)
        return std::string();
    std::string bytes(static_cast<std::size_t>(file->GetSize()), '\0');
    if (!bytes.empty() && !file->ReadAt(0, bytes.size(), bytes.data(), nullptr))
        return std::string();
    return bytes;
}

class DrivenProgramTest : public ::testing::Test
{
protected:
    explicit DrivenProgramTest(const char* folderName) : home(folderName) {}

    void SetUp() override
    {
        ASSERT_TRUE(home.IsCreated());
        ASSERT_TRUE(x.HasDisplay()) << "no X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)";
        fs::create_directories(Requests());
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning)
        {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    std::string Report() const { return home.Child("report.txt"); }
    std::string Answers() const { return home.Child("answers.txt"); }
    std::string Requests() const { return home.Child("requests"); }
    std::string File(const std::string& name) const { return home.Child(name); }

    // The shipped assets with the driver script run after the interface's own.
    std::string AssetsWithDriver()
    {
        const fs::path assets = home.Child("assets");
        // A second start in the same test runs the same assets.
        if (fs::exists(assets / "Scripts" / "TestDriver.lua"))
            return assets.string();
        CopyAssetsWithOwnScripts(KIVMAKER_ASSETS, assets);
        std::string interface = ReadWholeFile((assets / "Scripts" / "KIV.xml").string());
        const std::size_t end = interface.rfind("</KIVScripts>");
        if (end == std::string::npos)
            return std::string();
        interface.insert(end, "<Include file=\"TestDriver.lua\"/>\n");
        std::ofstream(assets / "Scripts" / "KIV.xml", std::ios::trunc) << interface;
        std::ofstream(assets / "Scripts" / "TestDriver.lua")
            << "local REPORT = '" << Report() << "'\n"
            << "local REQUESTS = '" << Requests() << "'\n"
            << "local ANSWERS = '" << Answers() << "'\n"
            << DriverScript();
        return assets.string();
    }

    // Starts the program and waits until its window shows and the driver answers.
    void StartAndWaitForTheDriver()
    {
        const std::string assets = AssetsWithDriver();
        ASSERT_FALSE(assets.empty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.Native()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString(home.Child("data")));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("KIVMAKER_ASSETS", QString::fromStdString(assets));
        program.setProcessEnvironment(environment);
        program.start(QString(KIVMAKER_UNDER_TEST_EXECUTABLE), arguments);
        ASSERT_TRUE(program.waitForStarted(10000)) << KIVMAKER_UNDER_TEST_EXECUTABLE;
        ASSERT_TRUE(WaitUntil([&] {
            return x.Find(program.processId()) && ReadWholeFile(Report()).find("answering") != std::string::npos;
        })) << errors;
    }

    // Polls until the check passes, the program ends or the time is up.
    bool WaitUntil(const std::function<bool()>& done, Clock::duration timeout = kDriverTimeout)
    {
        const auto deadline = Clock::now() + timeout;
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

    // The next file or print panel's answer; empty cancels.
    void AnswerPanelsWith(const std::string& path) { std::ofstream(Answers(), std::ios::trunc) << path << "\n"; }

    // Runs the Lua in the program on its next view update; its result as text.
    std::string Run(const std::string& lua)
    {
        const int number = ++requests;
        const std::string name = Requests() + "/" + std::to_string(number) + ".lua";
        std::ofstream(name + ".part") << lua;
        // Renamed once whole, so the driver never reads half a request.
        fs::rename(name + ".part", name);
        const std::string ending = "end of " + std::to_string(number) + "\n";
        const std::string start = "request " + std::to_string(number) + " ";
        std::string report;
        EXPECT_TRUE(WaitUntil([&] {
            report = ReadWholeFile(Report());
            return report.find(ending) != std::string::npos;
        })) << lua << "\n" << errors;
        const std::size_t at = report.find(start);
        if (at == std::string::npos || report.find(ending) == std::string::npos)
            return std::string();
        const std::size_t lineEnd = report.find('\n', at);
        EXPECT_EQ(report.compare(at, lineEnd - at, start + "done"), 0) << lua << "\n" << report;
        return report.substr(lineEnd + 1, report.find(ending) - lineEnd - 2);
    }

    // Where a test shows that something does not happen: two of the program's view updates,
    // each answering a request of its own, come after whatever was under way when asked, and
    // the frame of the first is drawn by the second, however slow the machine.
    void LetTheProgramCatchUp()
    {
        Run("return true");
        Run("return true");
    }

    // The bricks the view holds once a load has ended and its bricks are drawn; -1 before.
    int LoadedBricks()
    {
        std::istringstream answer(Run("return KIV.sceneControl:CountLoadedBricks() or -1"));
        int count = -1;
        answer >> count;
        return count;
    }

    bool WaitForFile(const std::string& path, const std::string& ending)
    {
        return WaitUntil([&] { return ReadWholeFile(path).find(ending) != std::string::npos; });
    }

    // Waits until the program's standard error holds the text after its first `from` characters.
    bool WaitForAlert(const std::string& text, std::size_t from = 0)
    {
        return WaitUntil([&] { return errors.find(text, from) != std::string::npos; });
    }

    TemporaryFolder home;
    // The program's command line.
    QStringList arguments;
    ProgramWindow x;
    QProcess program;
    std::string errors;
    int requests = 0;
};

} // namespace Testing
} // namespace VARO
