/*
 * Builds a synthetic model, saves it to a temporary file, then times reading that file back and
 * turning the result into a scene. ModelMaker fills a storage tree from the brick library, and
 * ModelFile saves that tree under a name made from the brick count, so repeated runs of one size
 * share a file. The benchmark then takes the file through loader, storage tree and
 * SceneLoadHandler into a new scene per iteration. LibraryDatabase has to succeed before ModelFile
 * is called, since building the tree looks up its primitives there.
 */
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/HingedElement.h"
#include "ModelIO/ModelLoaderHandler.h"
#include "ModelIO/ModelLoaderProgressBarThread.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "ModelIO/ModelSaverQBZML5.h"
#include "Connectivity/Part.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Physics/BulletBrickPhysics.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include "SceneLoadHandler.h"
#include "StoredBrickSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

// Loading a model of the shipped brick library from a QBZML 5 file into a Bullet scene on
// the model-loading thread, with every connection and collision test of a real load. The
// model repeats one module until it has the number of bricks asked for: a running-bond
// wall of 2x4 bricks capped with plates, two beams pinned together, and four beams on an
// axle held by pins.

using namespace VARO;

namespace {

constexpr u32 Brick2x4 = 3001;
constexpr u32 Plate2x4 = 3020;
constexpr u32 Beam5 = 32316;
constexpr u32 Pin = 3673;
constexpr u32 Axle4 = 3705;
constexpr float BrickHeight = 0.96f;
constexpr float Pitch = 0.8f;
// Pins and the axle are placed this far above the origin of the beams they go through, which stand
// at y = 0.
constexpr float BeamHoleHeight = 0.4f;
// Wider than a module: its origins run from z - 1.6 (pins at the beam ends) to z + 14.4 (last
// brick of a shifted row), and to x + 10.4 across, so neighbouring modules stay apart.
constexpr float ModuleSpacing = 24.0f;

// Loads the library on the first call and keeps the outcome for the whole process. A failure is
// kept too: later calls return the same null without another attempt.
BrickDatabase* LibraryDatabase()
{
    static RefPointer<BrickDatabase> database = []() -> RefPointer<BrickDatabase> {
        RegisterStorageFactories();
        RefPointer<Directory> assets = RootDirectory::Get()->OpenDirectory(
            Platform::NativePathToPath(String(KIVMAKER_LIBRARY_FOLDER)), false);
        RefPointer<Directory> archive = assets ? assets->OpenDirectory(String("db"), false) : nullptr;
        if (!archive)
            return nullptr;
        RefPointer<BrickDatabase> loaded(new BrickDatabase(archive.Get()));
        return loaded->Load(true, false) ? loaded : nullptr;
    }();
    return database.Get();
}

Matrix3D At(float x, float y, float z)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, y, z));
    return placement;
}

// Counts bricks rather than modules, so the model ends at exactly the number wanted, even in the
// middle of a module.
class ModelMaker
{
public:
    explicit ModelMaker(u32 wanted) : bricksWanted(wanted) {}

    RefPointer<StorageScene2> Make()
    {
        // The tree must exist before the loop below, because IsFull reads its brick count.
        tree = new StorageScene2;
        tree->metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        const u32 perSide = 64;
        // Modules fill a grid 64 wide, x first: module 63 lies at x = 1512, z = 0, and module 64
        // starts the next line at x = 0, z = 24. With zero bricks wanted the loop adds nothing.
        for (u32 module = 0; !IsFull(); ++module)
            AddModule(ModuleSpacing * static_cast<float>(module % perSide),
                      ModuleSpacing * static_cast<float>(module / perSide));
        return tree;
    }

private:
    bool IsFull() const { return tree->bricks.GetSize() >= bricksWanted; }

    void Add(u32 designID, const Matrix3D& placement, u32 material)
    {
        // AddModule runs to its end regardless of the count, so the surplus is dropped here. A
        // full module is 51 bricks: for 2500, 49 modules give 2499 and the fiftieth adds a single
        // brick.
        if (IsFull())
            return;
        // The design must be in the loaded library, as the primitive is dereferenced without a
        // check.
        const Primitive* primitive = LibraryDatabase()->GetPrimitive(designID);
        Testing::AppendStoredBrick(*tree, *primitive, designID, placement, material);
    }

    void AddModule(float x, float z)
    {
        // The wall: 2x4 bricks along z, each row shifted by half a brick.
        const u32 rows = 6;
        const u32 perRow = 5;
        const float length = 4 * Pitch;
        for (u32 row = 0; row < rows; ++row)
        {
            // Odd rows move by 1.6, half of the 3.2 brick length, so a brick there rests on two
            // below it and ties them together.
            const float shift = row % 2 == 0 ? 0.0f : length * 0.5f;
            for (u32 i = 0; i < perRow; ++i)
                Add(Brick2x4, At(x, BrickHeight * row, z + shift + length * i), 21 + row % 4);
        }
        // The plates lie at y = 5.76 without a shift. The row under them, row 5, is shifted, so
        // they span its joints as another row of bricks would.
        for (u32 i = 0; i < perRow; ++i)
            Add(Plate2x4, At(x, BrickHeight * rows, z + length * i), 1);

        // Two beams side by side along z, a pin in each pair of holes.
        const float beams = x + 4.0f;
        Add(Beam5, At(beams, 0, z), 26);
        Add(Beam5, At(beams + Pitch, 0, z), 26);
        // The beams are 0.8 apart and the pins sit at 0.4, midway, so a pin reaches into both.
        // Holes -2 to 2 give z offsets from -1.6 to 1.6 about the beam's middle.
        for (int hole = -2; hole <= 2; ++hole)
            Add(Pin, At(beams + Pitch * 0.5f, BeamHoleHeight, z + Pitch * static_cast<float>(hole)), 26);

        // Four beams on one axle through their middle holes, pinned pairwise at the ends.
        const float stack = x + 8.0f;
        for (int beam = 0; beam < 4; ++beam)
            Add(Beam5, At(stack + Pitch * static_cast<float>(beam), 0, z), 194);
        // The beams stand at 0, 0.8, 1.6 and 2.4 from the stack, so 1.2 centres the axle among
        // them.
        Add(Axle4, At(stack + Pitch * 1.5f, BeamHoleHeight, z), 194);
        // Takes the values 0 and 2: pins at 0.4 join the first two beams and pins at 2.0 the last
        // two. The second and third beams get no pin between them and are linked through the axle.
        for (int pair = 0; pair < 3; pair += 2)
        {
            for (float end : {-2.0f * Pitch, 2.0f * Pitch})
                Add(Pin, At(stack + Pitch * (static_cast<float>(pair) + 0.5f), BeamHoleHeight, z + end), 194);
        }
    }

    u32 bricksWanted;
    RefPointer<StorageScene2> tree;
};

// A folder of this run's model files, removed at exit.
struct ModelFolder
{
    ModelFolder()
    {
        // Not const, because mkdtemp replaces the X characters in this very buffer with the name
        // it created.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kivmaker-model-load-XXXXXX").string();
        // On failure the name stays empty, which ModelFile reports as an empty path and the
        // destructor takes as nothing to remove.
        if (mkdtemp(pattern.data()))
            native = pattern;
    }
    ~ModelFolder()
    {
        // The overload taking an error code is used so that a failed removal does not throw out of
        // a destructor.
        std::error_code ignored;
        if (!native.empty())
            std::filesystem::remove_all(native, ignored);
    }
    std::string native;
};

// The model written once per size as a file, as the application would open it; an
// empty path when it could not be written.
Path ModelFile(u32 bricks)
{
    // Created on the first call and destroyed at exit, so the files outlast a single benchmark
    // run.
    static ModelFolder folder;
    Path path;
    RefPointer<Directory> directory =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(folder.native.c_str())), false);
    if (folder.native.empty() || !directory)
        return path;
    path.SetFromElement(directory.Get());
    path.Append(String(("model-" + std::to_string(bricks) + ".qbzml").c_str()));
    // The benchmark library may call the function several times for one size while it settles the
    // iteration count; later calls find the file and skip building the model.
    if (!path.FileExists())
    {
        RefPointer<StorageScene2> tree = ModelMaker(bricks).Make();
        RefPointer<ModelSaverQBZML5> saver(new ModelSaverQBZML5);
        if (!saver->Save(path, *tree))
            return Path();
    }
    return path;
}

void BM_LoadModelIntoBulletScene(benchmark::State& state)
{
    if (!LibraryDatabase())
    {
        state.SkipWithError("no brick library: build the BrickLibraryAsset target first");
        return;
    }
    const u32 bricks = static_cast<u32>(state.range(0));
    const Path path = ModelFile(bricks);
    if (!path.FileExists())
    {
        state.SkipWithError("the model file could not be written");
        return;
    }

    // Sums over the iterations, averaged by kAvgIterations at the end. The brick counts below are
    // overwritten instead and report the last iteration.
    double readSeconds = 0.0;
    double buildSeconds = 0.0;
    u32 placed = 0;
    u32 structures = 0;
    u32 refused = 0;
    for (auto _ : state)
    {
        InterfacePointer<BaseBrickPhysics> physics =
            InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
        RefPointer<BrickConnect> creator(new BrickConnect(physics.Get(), LibraryDatabase()));
        RefPointer<Scene> scene(creator->CreateSceneWithPhysics(nullptr));

        // Physics and scene are created before this point, so they count in the benchmark's own
        // time but not in read_s or build_s.
        const auto start = std::chrono::steady_clock::now();
        RefPointer<StorageScene2> tree(new StorageScene2);
        RefPointer<ModelLoaderQBZML5> loader(new ModelLoaderQBZML5(LibraryDatabase()));
        if (!loader->Load(path, *tree, 0))
        {
            state.SkipWithError("the model file could not be read");
            return;
        }
        const auto read = std::chrono::steady_clock::now();
        SceneLoadHandler handler(scene.Get());
        handler.OnLoadStarted(tree.Get());
        // Polling adds up to about one sleep, 200 microseconds, to the build time, which is small
        // beside a load of thousands of bricks.
        while (handler.IsLoading())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        handler.OnLoadFinished();
        const auto built = std::chrono::steady_clock::now();

        readSeconds += std::chrono::duration<double>(read - start).count();
        buildSeconds += std::chrono::duration<double>(built - read).count();
        placed = scene->GetBricks().GetSize();
        structures = scene->GetHingedElements().GetSize();
        refused = handler.GetMissingBrickCount() + handler.GetUnplaceableBrickCount();
        // Tearing down the scene is kept out of the measured time. The reference is dropped while
        // the timer is paused, so any destruction it sets off is left out as well.
        state.PauseTiming();
        scene->Clear();
        scene = nullptr;
        state.ResumeTiming();
    }
    state.counters["bricks"] = placed;
    state.counters["refused"] = refused;
    state.counters["structures"] = structures;
    state.counters["read_s"] = benchmark::Counter(readSeconds, benchmark::Counter::kAvgIterations);
    state.counters["build_s"] = benchmark::Counter(buildSeconds, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * bricks);
}

} // namespace

BENCHMARK(BM_LoadModelIntoBulletScene)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
