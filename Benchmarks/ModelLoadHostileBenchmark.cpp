#include "Base/Platform.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/LdrawMapXMLLoader.h"
#include "ModelIO/ModelLoaderAbstract.h"
#include "ModelIO/ModelLoaderError.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Physics/BulletBrickPhysics.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RootDirectory.h"

#include "SceneLoadHandler.h"
#include "ShippedLibrarySupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

// Loading files made to cost as much as a model file may: a QBZML file of many bricks of
// which half stand inside others, a file of copies of one brick in one place, and LDraw
// texts of a million lines that make nothing. Each reports its time and the peak memory the
// process reached while it ran (the high-water mark is reset first).

using namespace VARO;

namespace {

constexpr u32 Brick2x4 = 3001;
constexpr float Pitch = 0.8f;
constexpr float BrickHeight = 0.96f;

// The peak resident memory since the last reset, in MB; 0 where the system does not tell.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmHWM:")
        {
            double kilobytes = 0.0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        std::getline(status, key);
    }
    return 0.0;
}

// What an earlier run freed goes back to the system first, as the application gives it back
// after every load: otherwise it stays resident and counts in the next run's peak.
void ResetPeakMemory()
{
    Platform::ReturnFreedMemory();
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct ScratchFolder
{
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kivmaker-hostile-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            native = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!native.empty())
            std::filesystem::remove_all(native, ignored);
    }

    Path PathTo(const std::string& name) const
    {
        Path path;
        RefPointer<Directory> directory =
            RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
        if (native.empty() || !directory)
            return path;
        path.SetFromElement(directory.Get());
        path.Append(String(name.c_str()));
        return path;
    }

    std::string native;
};

ScratchFolder& Scratch()
{
    static ScratchFolder folder;
    return folder;
}

// `bricks` 2x4 bricks, apart on a floor, every one of the second half in the place of one of
// the first; with `onePlace` every brick stands in the same place. Written as plainly as the
// format allows, as a hostile file would be.
Path OverlappingModelFile(u32 bricks, bool onePlace)
{
    const std::string name = "overlapping-" + std::to_string(bricks) + (onePlace ? "-one" : "-half") + ".qbzml";
    Path path = Scratch().PathTo(name);
    if (path.FileExists())
        return path;
    std::ofstream out(std::filesystem::path(Scratch().native) / name, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QBZML versionMajor=\"5\" versionMinor=\"0\">"
           "<Meta><BrickSet version=\"1000\"/></Meta><Bricks>";
    // Columns of ten bricks, each standing on the one below.
    const u32 distinct = onePlace ? 1 : (bricks + 1) / 2;
    const u32 perColumn = 10;
    const u32 columnsPerRow = 200;
    for (u32 index = 0; index < bricks; ++index)
    {
        const u32 place = index % distinct;
        const u32 column = place / perColumn;
        const float x = 3.0f * Pitch * static_cast<float>(column % columnsPerRow);
        const float y = BrickHeight * static_cast<float>(place % perColumn);
        const float z = 6.0f * Pitch * static_cast<float>(column / columnsPerRow);
        const std::string id = std::to_string(index);
        out << "<Brick refID=\"" << id << "\" designID=\"" << Brick2x4 << "\"><Part refID=\"" << id
            << "\" designID=\"" << Brick2x4 << "\" materials=\"21\"><Bone refID=\"" << id
            << "\" transformation=\"1,0,0,0,1,0,0,0,1," << x << "," << y << "," << z << "\"/></Part></Brick>";
    }
    out << "</Bricks></QBZML>\n";
    out.close();
    return out ? path : Path();
}

void LoadIntoScene(benchmark::State& state, const Path& path)
{
    if (!path.FileExists())
    {
        state.SkipWithError("the model file could not be written");
        return;
    }
    double readSeconds = 0.0;
    double buildSeconds = 0.0;
    double peak = 0.0;
    double readPeak = 0.0;
    u32 placed = 0;
    u32 refused = 0;
    for (auto _ : state)
    {
        InterfacePointer<BaseBrickPhysics> physics =
            InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
        RefPointer<BrickConnect> creator(new BrickConnect(physics.Get(), ShippedLibraryDatabase()));
        RefPointer<Scene> scene(creator->CreateSceneWithPhysics(nullptr));
        ResetPeakMemory();

        const auto start = std::chrono::steady_clock::now();
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5(ShippedLibraryDatabase()));
        if (!loader->Load(path, *tree, ModelLoader::LoadSkipJoints))
        {
            String reasons("the model file could not be read:");
            for (const RefPointer<ModelLoader::Error>& record : loader->GetErrors())
            {
                reasons += " ";
                record->AppendDescription(reasons);
            }
            state.SkipWithError(reasons.ToUTF8().GetData());
            return;
        }
        const auto read = std::chrono::steady_clock::now();
        readPeak = std::max(readPeak, PeakMegabytes());
        SceneLoadHandler handler(scene.Get());
        handler.OnLoadStarted(tree.Get());
        while (handler.IsLoading())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        handler.OnLoadFinished();
        const auto built = std::chrono::steady_clock::now();

        readSeconds += std::chrono::duration<double>(read - start).count();
        buildSeconds += std::chrono::duration<double>(built - read).count();
        peak = std::max(peak, PeakMegabytes());
        placed = scene->GetBricks().GetSize();
        refused = handler.GetMissingBrickCount() + handler.GetUnplaceableBrickCount();
        state.PauseTiming();
        scene->Clear();
        scene = nullptr;
        state.ResumeTiming();
    }
    state.counters["placed"] = placed;
    state.counters["refused"] = refused;
    state.counters["read_s"] = benchmark::Counter(readSeconds, benchmark::Counter::kAvgIterations);
    state.counters["build_s"] = benchmark::Counter(buildSeconds, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = peak;
    state.counters["read_peak_MB"] = readPeak;
}

void BM_LoadHalfOverlappingModel(benchmark::State& state)
{
    ShippedLibraryDatabase();
    LoadIntoScene(state, OverlappingModelFile(static_cast<u32>(state.range(0)), false));
}

void BM_LoadCopiesInOnePlace(benchmark::State& state)
{
    ShippedLibraryDatabase();
    LoadIntoScene(state, OverlappingModelFile(static_cast<u32>(state.range(0)), true));
}

// The LDraw texts: the same line a million times.
const char* const LDrawLines[] = {
    // A part the mapping file does not know.
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 nosuchpart.dat\n",
    // A line type LDraw does not have.
    "7 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n",
};

std::string LDrawText(u32 kind, u32 lines)
{
    if (kind < 2)
    {
        std::string text;
        const std::string line = LDrawLines[kind];
        text.reserve(line.size() * lines);
        for (u32 index = 0; index < lines; ++index)
            text += line;
        return text;
    }
    // One sub-model of one brick, placed on every line of the main model.
    std::string text = "0 FILE main.ldr\n";
    for (u32 index = 0; index < lines; ++index)
        text += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.ldr\n";
    text += "0 FILE sub.ldr\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    return text;
}

// The mapping file lies in the resources folder, the one that holds the library's folder.
void UseShippedMapping()
{
    static const bool installed = [] {
        Platform::Get().SetSpecialDirectoryProvider([](u32 id, bool) -> RefPointer<Directory> {
            if (id != LdrawMapXMLLoader::ResourcesFolderId)
                return RefPointer<Directory>();
            const std::string resources = std::filesystem::path(KIVMAKER_LIBRARY_FOLDER).parent_path().string();
            return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(resources.c_str())), false);
        });
        return true;
    }();
    (void)installed;
}

void BM_ReadHostileLDraw(benchmark::State& state)
{
    ShippedLibraryDatabase();
    UseShippedMapping();
    const AString text(LDrawText(static_cast<u32>(state.range(0)), static_cast<u32>(state.range(1))).c_str());
    double peak = 0.0;
    u32 bricks = 0;
    u32 leftOut = 0;
    bool truncated = false;
    for (auto _ : state)
    {
        ResetPeakMemory();
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderAbstract> loader(new ModelLoaderAbstract(ShippedLibraryDatabase()));
        loader->Read(text, *tree, 0);
        peak = std::max(peak, PeakMegabytes());
        bricks = tree->bricks.GetSize();
        leftOut = tree->loadCounts.leftOut;
        truncated = tree->loadCounts.truncated;
    }
    state.counters["bricks"] = bricks;
    state.counters["left_out"] = leftOut;
    state.counters["truncated"] = truncated ? 1 : 0;
    state.counters["peak_MB"] = peak;
}

} // namespace

BENCHMARK(BM_LoadHalfOverlappingModel)->Arg(300000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LoadCopiesInOnePlace)->Arg(1)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);
// Kinds: 0 an unknown part, 1 an unknown line type, 2 one sub-model placed on every line.
BENCHMARK(BM_ReadHostileLDraw)
    ->Args({0, 1000000})
    ->Args({1, 1000000})
    ->Args({2, 1000000})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);
