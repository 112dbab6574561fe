#include "ProgramRunSupport.h"

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The whole program beside LeoCAD, model by model and run by run, each run a process of its own
// on the benchmark's display: an empty window, and the 10,000-brick wall, plates and beams of
// TimeToPictureBenchmark from the process's start to the picture, with each process's peak
// resident memory. LeoCAD has no parts library here, so the benchmark writes one: LDraw text
// with a box the size of each shipped brick and round shapes (studs, beam holes, the pin's
// body) that give it about as many triangles as we draw. LeoCAD draws a model with
// `leocad -l <library> -i out.png model.ldr` and exits: its time is to its exit, so it includes
// writing the picture. Its empty window is timed until the main window is on screen and drawn
// all over; ours until its first frame was swapped with the edit mode ready. Ours starts as a
// user starts it, start screen and all, in a home a first start made before. Each model runs
// with cold caches (both programs' compiled shaders gone, as after a driver update) and with
// warm ones (those a start with the same model left). Run it like ProgramStartBenchmark, with
// --benchmark_repetitions=5 for medians; LeoCAD's pictures stay with KIVMAKER_PROGRAM_RUN_KEEP=1.

using namespace VARO;
namespace fs = std::filesystem;

namespace {

constexpr u32 kBrick2x4 = 3001;
constexpr u32 kPlate2x4 = 3020;
constexpr u32 kBeam5 = 32316;
constexpr u32 kPin = 3673;
constexpr float kPlateHeight = 0.32f;
constexpr float kBeamHoleHeight = 0.4f;
// LDraw units: 20 to a stud's pitch, y pointing down.
constexpr float kUnitsPerCentimetre = 25.0f;
constexpr int kRoundSegments = 16;
constexpr float kStudRadius = 6.0f;
constexpr float kStudHeight = 4.0f;

enum class Model
{
    Empty,
    Wall,
    Plates,
    Beams,
};

struct Placed
{
    u32 design;
    Vector3 at;
    u32 material;
};

// The layouts of TimeToPictureBenchmark's models.
std::vector<Placed> Layout(Model model, u32 bricks)
{
    using ProgramRun::kBrickHeight;
    using ProgramRun::kPitch;
    std::vector<Placed> placed;
    const auto add = [&](u32 design, Vector3 at, u32 material) {
        if (placed.size() < bricks)
            placed.push_back({design, at, material});
    };
    switch (model)
    {
    case Model::Empty:
        break;
    case Model::Wall:
        for (u32 course = 0; placed.size() < bricks; ++course)
            for (u32 k = 0; k < 100; ++k)
                add(kBrick2x4,
                    Vector3(0.0f, kBrickHeight * course, (course % 2 ? 2.0f * kPitch : 0.0f) + 4.0f * kPitch * k),
                    21 + (course + k) % 4);
        break;
    case Model::Plates:
        for (u32 tower = 0; placed.size() < bricks; ++tower)
            for (u32 level = 0; level < 100; ++level)
                add(kPlate2x4, Vector3(6.0f * kPitch * (tower % 10), kPlateHeight * level, 8.0f * kPitch * (tower / 10)),
                    21 + (tower + level) % 5);
        break;
    case Model::Beams:
        for (u32 chain = 0; placed.size() < bricks; ++chain)
            for (u32 k = 0; k < 20; ++k)
            {
                const Vector3 beam(22.0f * kPitch * (chain % 50) + kPitch * k, 0.0f, 8.0f * kPitch * (chain / 50));
                add(kBeam5, beam, 194);
                if (k + 1 < 20)
                    add(kPin, beam + Vector3(0.5f * kPitch, kBeamHoleHeight, (k % 2 == 0 ? -1.0f : 1.0f) * kPitch), 26);
            }
        break;
    }
    return placed;
}

RefPointer<StorageScene2> MakeTree(const std::vector<Placed>& layout)
{
    RefPointer<StorageScene2> tree(new StorageScene2);
    tree->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
    for (const Placed& placed : layout)
    {
        Matrix3D placement;
        placement.SetTranslation(placed.at);
        ProgramRun::AddShippedBrick(*tree, placed.design, placement, placed.material);
    }
    return tree;
}

std::string PartFileName(u32 design)
{
    return "design" + std::to_string(design) + ".dat";
}

// A point of ours in LDraw units.
std::string Point(float x, float y, float z)
{
    std::ostringstream text;
    text << x * kUnitsPerCentimetre << ' ' << -y * kUnitsPerCentimetre << ' ' << z * kUnitsPerCentimetre;
    return text.str();
}

// What a box stands for, so that LeoCAD draws about as many triangles a brick as we do.
enum class Shape
{
    Studded,
    Beam,
    Pin,
};

// Quads round an axis (0, 1, 2 for x, y, z) through `centre`, in LDraw units: from radius r0 at
// a0 along the axis to radius r1 at a1; a disc, a ring or a tube.
void WriteRound(std::ostream& out, int axis, const float centre[3], float a0, float r0, float a1, float r1)
{
    const float pi = 3.14159265f;
    const auto point = [&](float along, float radius, int step) {
        const float angle = 2.0f * pi * static_cast<float>(step) / kRoundSegments;
        float p[3] = {centre[0], centre[1], centre[2]};
        p[axis] += along;
        p[(axis + 1) % 3] += radius * std::cos(angle);
        p[(axis + 2) % 3] += radius * std::sin(angle);
        std::ostringstream text;
        text << p[0] << ' ' << p[1] << ' ' << p[2];
        return text.str();
    };
    for (int k = 0; k < kRoundSegments; ++k)
        out << "4 16 " << point(a0, r0, k) << ' ' << point(a0, r0, k + 1) << ' ' << point(a1, r1, k + 1) << ' '
            << point(a1, r1, k) << '\n';
}

// The design's box with its edges, and studs on its top, holes across it or its round body.
void WritePart(const fs::path& file, u32 design, Shape shape)
{
    const BoundingBox box = ShippedLibraryDatabase()->GetPrimitive(design)->GetBoundingBox();
    const Vector3& l = box.min;
    const Vector3& h = box.max;
    std::ofstream out(file);
    out << "0 Box of design " << design << "\n0 Name: " << PartFileName(design) << "\n";
    const std::string corners[8] = {Point(l.x, l.y, l.z), Point(h.x, l.y, l.z), Point(h.x, l.y, h.z),
                                    Point(l.x, l.y, h.z), Point(l.x, h.y, l.z), Point(h.x, h.y, l.z),
                                    Point(h.x, h.y, h.z), Point(l.x, h.y, h.z)};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& face : faces)
        out << "4 16 " << corners[face[0]] << ' ' << corners[face[1]] << ' ' << corners[face[2]] << ' '
            << corners[face[3]] << '\n';
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : edges)
        out << "2 24 " << corners[edge[0]] << ' ' << corners[edge[1]] << '\n';
    const float u = kUnitsPerCentimetre;
    const float pitch = ProgramRun::kPitch;
    const int across = static_cast<int>(std::lround(box.GetWidth() / pitch));
    const int along = static_cast<int>(std::lround(box.GetDepth() / pitch));
    switch (shape)
    {
    case Shape::Studded:
        for (int i = 0; i < across; ++i)
            for (int j = 0; j < along; ++j)
            {
                const float top[3] = {(l.x + pitch * (i + 0.5f)) * u, -h.y * u, (l.z + pitch * (j + 0.5f)) * u};
                WriteRound(out, 1, top, 0.0f, kStudRadius, -kStudHeight, kStudRadius);
                WriteRound(out, 1, top, -kStudHeight, kStudRadius, -kStudHeight, 0.0f);
            }
        break;
    case Shape::Beam:
        // A hole across the beam at every pitch of its length, with a collar on either side.
        for (int j = 0; j < along; ++j)
        {
            const float middle[3] = {(l.x + h.x) * 0.5f * u, -(l.y + h.y) * 0.5f * u, (l.z + pitch * (j + 0.5f)) * u};
            const float half = box.GetWidth() * 0.5f * u;
            WriteRound(out, 0, middle, -half, kStudRadius, half, kStudRadius);
            WriteRound(out, 0, middle, -half, kStudRadius, -half, kStudRadius + 2.0f);
            WriteRound(out, 0, middle, half, kStudRadius, half, kStudRadius + 2.0f);
        }
        break;
    case Shape::Pin:
    {
        // A rod along the box's longest side.
        const Vector3 size = box.GetSize();
        const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
        const float middle[3] = {(l.x + h.x) * 0.5f * u, -(l.y + h.y) * 0.5f * u, (l.z + h.z) * 0.5f * u};
        const float lengths[3] = {size.x, size.y, size.z};
        const float half = lengths[axis] * 0.5f * u;
        const float radius = std::min(lengths[(axis + 1) % 3], lengths[(axis + 2) % 3]) * 0.5f * u;
        WriteRound(out, axis, middle, -half, radius, half, radius);
        WriteRound(out, axis, middle, -half, 0.0f, -half, radius);
        WriteRound(out, axis, middle, half, 0.0f, half, radius);
        break;
    }
    }
}

void WriteLDrawModel(const fs::path& file, const std::vector<Placed>& layout)
{
    // Any of LDraw's plain colours: the colour costs LeoCAD nothing.
    const int colours[] = {4, 1, 14, 2, 15, 0, 7};
    std::ofstream out(file);
    out << "0 Benchmark model\n";
    for (const Placed& placed : layout)
        out << "1 " << colours[placed.material % 7] << ' ' << Point(placed.at.x, placed.at.y, placed.at.z)
            << " 1 0 0 0 1 0 0 0 1 " << PartFileName(placed.design) << '\n';
}

// LeoCAD's program on the PATH, or empty.
std::string FindLeoCAD()
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((fs::path(folder) / "leocad").c_str(), X_OK) == 0)
            return (fs::path(folder) / "leocad").string();
    return std::string();
}

// Everything LeoCAD's runs share, made once: the library, the models, a home whose settings
// and caches a first run has left, as for a user's every start but the first.
struct LeoCADFolder
{
    LeoCADFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "kivmaker-leocad-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return;
        home = pattern;
        fs::create_directories(library() / "parts");
        fs::create_directories(library() / "p");
        fs::create_directories(home / "home");
        WritePart(library() / "parts" / PartFileName(kBrick2x4), kBrick2x4, Shape::Studded);
        WritePart(library() / "parts" / PartFileName(kPlate2x4), kPlate2x4, Shape::Studded);
        WritePart(library() / "parts" / PartFileName(kBeam5), kBeam5, Shape::Beam);
        WritePart(library() / "parts" / PartFileName(kPin), kPin, Shape::Pin);
    }
    ~LeoCADFolder()
    {
        std::error_code ignored;
        if (std::getenv("KIVMAKER_PROGRAM_RUN_KEEP") != nullptr)
            std::fprintf(stderr, "kept %s\n", home.c_str());
        else if (!home.empty())
            fs::remove_all(home, ignored);
    }
    LeoCADFolder(const LeoCADFolder&) = delete;
    LeoCADFolder& operator=(const LeoCADFolder&) = delete;

    fs::path library() const { return home / "library"; }
    fs::path picture() const { return home / "out.png"; }

    fs::path home;
};

// LeoCAD's caches: those of its home, or, cold, a folder emptied before every run.
fs::path LeoCADCaches(const LeoCADFolder& folder, bool warm)
{
    if (warm)
        return folder.home / "home" / "cache";
    const fs::path cold = folder.home / "cold-cache";
    std::error_code ignored;
    fs::remove_all(cold, ignored);
    return cold;
}

pid_t StartLeoCAD(const std::string& program, const LeoCADFolder& folder, const fs::path& caches,
                  const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    setenv("HOME", (folder.home / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder.home / "home" / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", caches.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Its messages would fill the benchmark's output.
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

// A window may go between listing it and asking about it; that is no error here.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The process's main window on screen (_NET_WM_PID names its process), or 0: its largest
// top-level window, not smaller than a main window is, so that the library's progress
// dialog shown before it is not taken for it.
Window FindMainWindow(Display* display, pid_t process)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    long foundArea = 640L * 480L - 1;
    for (unsigned int k = 0; k < count; ++k)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[k], &attributes) == 0 || attributes.map_state != IsViewable ||
            static_cast<long>(attributes.width) * attributes.height <= foundArea)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[k], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data != nullptr)
        {
            if (format == 32 && items == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == process)
            {
                found = children[k];
                foundArea = static_cast<long>(attributes.width) * attributes.height;
            }
            XFree(data);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// Whether the window is drawn: a window not yet drawn shows the black the display put
// under it, and a drawn one (toolbars, panels, the grey 3D view) nearly none.
bool IsDrawn(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width < 16 || attributes.height < 16)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned int>(attributes.width),
                              static_cast<unsigned int>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    int black = 0;
    int looked = 0;
    for (int y = 0; y < attributes.height; y += 8)
        for (int x = 0; x < attributes.width; x += 8, ++looked)
            black += (XGetPixel(image, x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    XDestroyImage(image);
    return black * 100 < looked;
}

struct LeoCADResult
{
    double seconds = 0.0;
    double peakBytes = 0.0;
    double cpuSeconds = 0.0;
    bool done = false;
};

// Waits for the process to end, at most the run's time-out; ends it when it did not.
bool WaitForExit(pid_t child, int& status, rusage& usage)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ProgramRun::kRunTimeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (wait4(child, &status, WNOHANG, &usage) == child)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(child, SIGKILL);
    wait4(child, &status, 0, &usage);
    return false;
}

// From the process's start to its exit after writing the model's picture.
LeoCADResult LeoCADPicture(const std::string& program, const LeoCADFolder& folder, const fs::path& model,
                           bool warm)
{
    std::error_code ignored;
    fs::remove(folder.picture(), ignored);
    LeoCADResult result;
    const double start = ProgramRun::SteadySeconds();
    const pid_t child = StartLeoCAD(program, folder, LeoCADCaches(folder, warm),
                                    {"-l", folder.library().string(), "-i", folder.picture().string(), "-w", "1280",
                                     "-h", "800", model.string()});
    int status = 0;
    rusage usage = {};
    const bool ended = WaitForExit(child, status, usage);
    result.seconds = ProgramRun::SteadySeconds() - start;
    result.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    result.cpuSeconds = ProgramRun::ProcessorSeconds(usage);
    result.done = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::file_size(folder.picture(), ignored) > 0;
    return result;
}

// From the process's start until its window is on screen and drawn; the peak is of the process
// left a second longer.
LeoCADResult LeoCADWindow(const std::string& program, const LeoCADFolder& folder, bool warm)
{
    LeoCADResult result;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return result;
    XErrorHandler before = XSetErrorHandler(IgnoreXError);
    const double start = ProgramRun::SteadySeconds();
    const pid_t child = StartLeoCAD(program, folder, LeoCADCaches(folder, warm), {"-l", folder.library().string()});
    const double deadline = start + ProgramRun::kRunTimeoutSeconds;
    while (!result.done && ProgramRun::SteadySeconds() < deadline)
    {
        const Window window = FindMainWindow(display, child);
        if (window != 0 && IsDrawn(display, window))
        {
            result.seconds = ProgramRun::SteadySeconds() - start;
            result.done = true;
        }
        else
            // Looking costs LeoCAD's processors too: not too often.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
    XSetErrorHandler(before);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage = {};
    WaitForExit(child, status, usage);
    result.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;
    result.cpuSeconds = ProgramRun::ProcessorSeconds(usage);
    return result;
}

// Our time to the picture (to the usable window without a model) and peak memory, or a
// negative time when the driver reported nothing. Without a cache folder, the run's caches
// are cold.
ProgramRun::Result RunOurs(const std::vector<Placed>& layout, const RefPointer<StorageScene2>& tree,
                           const fs::path& caches, double& seconds)
{
    const u32 bricks = static_cast<u32>(layout.size());
    ProgramRun::Folder folder(bricks, std::string(), ProgramRun::kPictureDriver, tree);
    seconds = -1.0;
    if (folder.home.empty())
        return ProgramRun::Result();
    ProgramRun::RunFirstStart(folder);
    const ProgramRun::Result run = ProgramRun::Run(folder, caches);
    std::istringstream lines(run.report);
    const std::string wanted = bricks > 0 ? "picture" : "usable";
    for (std::string word; lines >> word;)
        if (word == wanted && lines >> seconds)
            seconds -= run.startSeconds;
    return run;
}

void BesideLeoCAD(benchmark::State& state, Model model)
{
    const bool warm = state.range(1) != 0;
    if (const char* missing = ProgramRun::MissingDisplay())
    {
        state.SkipWithError(missing);
        return;
    }
    const std::string leocad = FindLeoCAD();
    if (leocad.empty())
    {
        state.SkipWithError("LeoCAD is not installed (leocad on the PATH): nothing to compare with");
        return;
    }
    static const LeoCADFolder leocadFolder;
    if (leocadFolder.home.empty())
    {
        state.SkipWithError("could not write LeoCAD's library");
        return;
    }
    const std::vector<Placed> layout = Layout(model, static_cast<u32>(state.range(0)));
    const RefPointer<StorageScene2> tree = layout.empty() ? RefPointer<StorageScene2>() : MakeTree(layout);
    const fs::path ldraw = leocadFolder.home / ("model-" + std::to_string(static_cast<int>(model)) + ".ldr");
    WriteLDrawModel(ldraw, layout);
    // Warm, both programs find what a start with the same model left: our compiled shaders,
    // LeoCAD's compiled shaders and its library read.
    const ProgramRun::Folder caches(static_cast<u32>(layout.size()), std::string(), ProgramRun::kPictureDriver, tree);
    if (warm)
    {
        ProgramRun::RunFirstStart(caches);
        ProgramRun::Run(caches, caches.home / "cache");
        if (layout.empty())
            LeoCADWindow(leocad, leocadFolder, true);
        else
            LeoCADPicture(leocad, leocadFolder, ldraw, true);
    }
    for (auto _ : state)
    {
        double ours = 0.0;
        const ProgramRun::Result run = RunOurs(layout, tree, warm ? caches.home / "cache" : fs::path(), ours);
        const LeoCADResult theirs = layout.empty() ? LeoCADWindow(leocad, leocadFolder, warm)
                                                   : LeoCADPicture(leocad, leocadFolder, ldraw, warm);
        if (ours <= 0.0)
        {
            state.SkipWithError("our driver reported no frame");
            return;
        }
        if (!theirs.done)
        {
            state.SkipWithError("LeoCAD did not draw the model");
            return;
        }
        state.SetIterationTime(ours);
        state.counters["oursSeconds"] = ours;
        state.counters["oursPeakMiB"] = run.peakBytes / (1024.0 * 1024.0);
        state.counters["leocadSeconds"] = theirs.seconds;
        state.counters["leocadPeakMiB"] = theirs.peakBytes / (1024.0 * 1024.0);
        state.counters["timeRatio"] = ours / theirs.seconds;
        // Both to the process's end: ours quits once the picture is reported, LeoCAD's window
        // lives a second longer.
        state.counters["oursCPUSeconds"] = run.cpuSeconds;
        state.counters["leocadCPUSeconds"] = theirs.cpuSeconds;
        state.counters["peakRatio"] = run.peakBytes / theirs.peakBytes;
    }
}

} // namespace

// Empty: to the usable window (ours) and the visible window (LeoCAD's); else to the picture.
BENCHMARK_CAPTURE(BesideLeoCAD, EmptyWindow, Model::Empty)->ArgNames({"bricks", "warmCaches"})
    ->ArgsProduct({{0}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BesideLeoCAD, Wall, Model::Wall)->ArgNames({"bricks", "warmCaches"})
    ->ArgsProduct({{10000}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BesideLeoCAD, Plates, Model::Plates)->ArgNames({"bricks", "warmCaches"})
    ->ArgsProduct({{10000}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BesideLeoCAD, Beams, Model::Beams)->ArgNames({"bricks", "warmCaches"})
    ->ArgsProduct({{10000}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
