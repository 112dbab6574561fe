#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "ShippedLibrarySupport.h"
#include "StoredBrickSupport.h"
#include "Storage/Path.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

// The built program as a process of its own on the benchmark's display (run the benchmark
// under xvfb-run, pinned with taskset, from a Release build): a home of the run's own with
// the shipped library installed, a running-bond wall of 2 × 4 bricks to open, and a copy of
// the assets whose interface includes a driver script. The driver reports through a file;
// the program's monotonic seconds (`view:GetPresentedFrames()`) are the benchmark's
// std::chrono::steady_clock, so times reported are comparable with the process start.

namespace VARO {
namespace ProgramRun {

namespace fs = std::filesystem;

constexpr u32 kBrick2x4 = 3001;
constexpr float kPitch = 0.8f;
constexpr float kBrickHeight = 0.96f;
constexpr int kRunTimeoutSeconds = 180;

// A brick of the shipped design at `placement`, every bone placed, added to the tree.
inline void AddShippedBrick(StorageScene2& tree, u32 designID, const Matrix3D& placement, u32 material)
{
    const Primitive* primitive = ShippedLibraryDatabase()->GetPrimitive(designID);
    StorageScene2::Part* part = Testing::AppendStoredBrick(tree, *primitive, designID, placement, material);
    while (part->materials.GetSize() < primitive->GetDecorationFaceCount())
        part->materials.Append(0);
}

// A running-bond wall of 2 × 4 bricks, 100 a course, in four colours.
inline RefPointer<StorageScene2> MakeWall(u32 bricks)
{
    RefPointer<StorageScene2> tree(new StorageScene2);
    tree->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
    for (u32 n = 0; n < bricks; ++n)
    {
        const u32 course = n / 100;
        const u32 k = n % 100;
        const float shift = course % 2 ? 2.0f * kPitch : 0.0f;
        Matrix3D placement;
        placement.SetTranslation(Vector3(0.0f, kBrickHeight * course, shift + 4.0f * kPitch * k));
        AddShippedBrick(*tree, kBrick2x4, placement, 21 + (course + k) % 4);
    }
    return tree;
}

// What every driver shares: Say(text) writes a line of the report, LoadedBricks() answers the
// bricks in the scene once the load is over and all of them are drawn (nil until then), and
// the driver's view:OnUpdate runs on every heartbeat tick from the edit mode's start on. The
// scene's view is made after the start screen, long after the scripts ran: until the edit
// mode starts, `view` is a table that keeps what the driver defines for it.
constexpr const char* kDriverPrelude = R"lua(
local report = io.open(REPORT, 'w')
local function Say(text) report:write(text, '\n') report:flush() end
local view = KIV.sceneControl or {}
local function LoadedBricks()
    return view:CountLoadedBricks()
end
-- The frames the window had swapped when the edit mode was entered.
local framesBeforeEditMode = nil
)lua";

constexpr const char* kDriverStart = R"lua(
local enter = editMode.OnEnter
local connected = false
function editMode:OnEnter(...)
    if enter then enter(self, ...) end
    if not connected then
        connected = true
        local control = KIV.sceneControl
        if control ~= view then
            for name, value in pairs(view) do control[name] = value end
            view = control
        end
        framesBeforeEditMode = view:GetPresentedFrames()
        view:ConnectUpdateObserver()
    end
end
)lua";

// Reports "usable" at the first frame swapped after the edit mode was entered (a frame swapped
// before shows none of its panels) and, with a model, "picture" at the first frame swapped
// after the load was over; when none comes within half a second, the frame that was already
// there showed the whole model.
constexpr const char* kPictureDriver = R"lua(
local phase, loadedFrames, loadedAt = 'start', 0, 0
function view:OnUpdate()
    local frames, now = view:GetPresentedFrames()
    if phase == 'start' then
        if frames <= framesBeforeEditMode then return end
        Say(string.format('usable %.6f', now))
        phase = BRICKS > 0 and 'load' or 'done'
    elseif phase == 'load' then
        local bricks = LoadedBricks()
        if bricks == nil or bricks < BRICKS then return end
        loadedFrames, loadedAt, phase = frames, now, 'drawn'
    elseif phase == 'drawn' then
        if frames > loadedFrames then
            Say(string.format('picture %.6f', now))
        elseif now - loadedAt > 0.5 then
            Say(string.format('picture %.6f already shown', loadedAt))
        else
            return
        end
        phase = 'done'
    end
    if phase == 'done' then
        Say('done')
        phase = 'reported'
    end
end
)lua";

inline std::string ReadWholeFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The run's home; KIVMAKER_PROGRAM_RUN_KEEP=1 keeps it, to start the program on it by hand.
struct Folder
{
    // `driver` is Lua that sees REPORT (the report file's path), BRICKS (the wall's bricks,
    // 0 for no model), the lines given in `settings` and the prelude above, and defines
    // view:OnUpdate. The model opened is `model` when given, else the wall.
    Folder(u32 bricks, const std::string& settings, const char* driver,
           const RefPointer<StorageScene2>& model = RefPointer<StorageScene2>())
    {
        std::string pattern = (fs::temp_directory_path() / "kivmaker-run-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        home = pattern;
        const fs::path shipped(KIVMAKER_LIBRARY_FOLDER);
        const fs::path userData = home / "data" / "VARO Company" / "VARO Kivmaker";
        fs::create_directories(userData);
        fs::copy_file(shipped / "db.zok", userData / "db.zok");
        // A view of 1280 × 800 under the 19-pixel menu bar.
        std::ofstream(userData / "preferences.ini") << "mainWindowOrigin=0 0\nmainWindowSize=1280 819\n";
        fs::create_directories(assets() / "Scripts");
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "Scripts")
                fs::create_directory_symlink(entry.path(), assets() / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "Scripts"))
            fs::copy_file(entry.path(), assets() / "Scripts" / entry.path().filename());
        std::string interface = ReadWholeFile(assets() / "Scripts" / "KIV.xml");
        interface.insert(interface.rfind("</KIVScripts>"), "<Include file=\"BenchmarkDriver.lua\"/>\n");
        std::ofstream(assets() / "Scripts" / "KIV.xml") << interface;
        std::ofstream(assets() / "Scripts" / "BenchmarkDriver.lua")
            << "local REPORT = '" << report().string() << "'\n"
            << "local BRICKS = os.getenv('KIVMAKER_RUN_FIRST_START') and 0 or " << bricks << "\n"
            << settings << kDriverPrelude << driver << kDriverStart;
        if (bricks > 0 && !WriteModel(model ? model : MakeWall(bricks)))
            home.clear();
        else
            hasModel = bricks > 0;
    }
    ~Folder()
    {
        std::error_code ignored;
        if (std::getenv("KIVMAKER_PROGRAM_RUN_KEEP") != nullptr)
            std::fprintf(stderr, "kept %s\n", home.c_str());
        else if (!home.empty())
            fs::remove_all(home, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    fs::path assets() const { return home / "assets"; }
    fs::path report() const { return home / "report.txt"; }
    fs::path model() const { return home / "wall.qbzml"; }

    fs::path home;
    bool hasModel = false;

private:
    bool WriteModel(const RefPointer<StorageScene2>& tree)
    {
        RefPointer<Directory> directory =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(home.c_str())), false);
        if (!directory)
            return false;
        Path path;
        path.SetFromElement(directory.Get());
        path.Append(String(model().filename().c_str()));
        RefPointer<ModelSaverQBZML5> saver(new ModelSaverQBZML5);
        return saver->Save(path, *tree);
    }
};

struct Result
{
    std::string report;
    // When the process was started, on the steady clock, in seconds.
    double startSeconds = 0.0;
    // The process's peak resident memory.
    double peakBytes = 0.0;
    // The processor time of all its threads, until it ended: steadier than the wall time on
    // a busy machine.
    double cpuSeconds = 0.0;
};

inline double ProcessorSeconds(const rusage& usage)
{
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The program the runs start: the built one, or KIVMAKER_PROGRAM_RUN_EXECUTABLE (a copy of an
// earlier build, to compare the two run by run).
inline const char* ProgramToRun()
{
    const char* chosen = std::getenv("KIVMAKER_PROGRAM_RUN_EXECUTABLE");
    return chosen != nullptr && *chosen != '\0' ? chosen : KIVMAKER_EXECUTABLE;
}

// Why a benchmark cannot run the program here, or null when it can.
inline const char* MissingDisplay()
{
    return std::getenv("DISPLAY") == nullptr ? "needs an X display: run under xvfb-run -s '-screen 0 1280x1024x24'"
                                             : nullptr;
}

inline double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs the program as a user starts it (its start screen included) until the report has a
// line "done", then asks it to quit as a termination request does. With a cache folder, the
// program keeps its caches there (Mesa's compiled shaders) rather than in the run's own home,
// so that runs can share them. A first start opens no model and reports once usable.
inline Result RunProgram(const Folder& folder, const fs::path& cacheFolder, bool firstStart)
{
    Result result;
    std::error_code ignored;
    fs::remove(folder.report(), ignored);
    result.startSeconds = SteadySeconds();
    const pid_t child = fork();
    if (child == 0)
    {
        setenv("HOME", folder.home.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder.home / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (cacheFolder.empty() ? folder.home / "cache" : cacheFolder).c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("KIVMAKER_ALERTS", "stderr", 1);
        setenv("KIVMAKER_ASSETS", folder.assets().c_str(), 1);
        if (firstStart)
            setenv("KIVMAKER_RUN_FIRST_START", "1", 1);
        const std::string model = folder.model().string();
        const char* program = ProgramToRun();
        if (folder.hasModel && !firstStart)
            execl(program, program, model.c_str(), static_cast<char*>(nullptr));
        else
            execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunTimeoutSeconds);
    int status = 0;
    rusage usage = {};
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        result.report = ReadWholeFile(folder.report());
        if (result.report.find("\ndone") != std::string::npos || result.report.rfind("done", 0) == 0)
            break;
        ended = wait4(child, &status, WNOHANG, &usage) == child;
    }
    if (!ended)
    {
        kill(child, SIGTERM);
        for (int waited = 0; waited < 100 && !ended; ++waited)
        {
            ended = wait4(child, &status, WNOHANG, &usage) == child;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!ended)
        {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
        }
    }
    result.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    result.cpuSeconds = ProcessorSeconds(usage);
    return result;
}

inline Result Run(const Folder& folder, const fs::path& cacheFolder = fs::path())
{
    return RunProgram(folder, cacheFolder, false);
}

// The start a user makes once, before every other: the start screen installs the brick
// library and the program notes its version in the home. Its caches go to a folder of their
// own, so that a later start with the home's caches still finds none.
inline void RunFirstStart(const Folder& folder)
{
    RunProgram(folder, folder.home / "first-start-cache", true);
}

} // namespace ProgramRun
} // namespace VARO
