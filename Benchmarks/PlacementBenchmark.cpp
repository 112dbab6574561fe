#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "Physics/BulletBrickPhysics.h"
#include "Physics/Kit/KitMessages.h"
#include "Physics/Kit/KitProbeOperations.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "ShippedLibrarySupport.h"
#include "PhysicsInterfaces/PhysicsCollisionCallback.h"
#include "PhysicsInterfaces/PhysicsScene.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace VARO;

namespace {

constexpr u32 Brick2x4 = 3001;
constexpr u32 Plate2x4 = 3020;
constexpr u32 Brick2x2 = 3003;
constexpr u32 Beam5 = 32316;
constexpr u32 Pin = 3673;
constexpr float BeamHoleHeight = 0.4f;
// Beams per chain of the beams model, and chains per row of chains.
constexpr u32 BeamsPerChain = 20;
constexpr u32 ChainsPerRow = 50;
constexpr float StudPitch = 0.8f;
constexpr float BrickHeight = 0.96f;
constexpr float PlateHeight = 0.32f;
// Bricks per layer of the model: rows × columns.
constexpr u32 Rows = 25;
constexpr u32 Columns = 40;

Matrix3D At(float x, float y, float z)
{
    Matrix3D placement;
    placement.SetTranslation(Vector3(x, y, z));
    return placement;
}

// A scene on the real physics, and bricks made for it.
struct Model
{
    Model()
    {
        KitMessages::SilenceAll();
        creator = new BrickConnect(physics.Get(), ShippedLibraryDatabase());
        scene = creator->CreateSceneWithPhysics(nullptr);
    }

    RefPointer<Brick> Make(u32 designID, const Matrix3D& placement)
    {
        return MakeShippedBrick(*creator, designID, placement);
    }

    // Where a brick of the wall stands: 2 studs wide along x, 4 long along z, every other
    // layer shifted by half a brick each way.
    static Matrix3D Spot(u32 layer, u32 row, u32 column, float y)
    {
        const float shiftX = layer % 2 == 1 ? StudPitch : 0.0f;
        const float shiftZ = layer % 2 == 1 ? 2.0f * StudPitch : 0.0f;
        return At(shiftX + 2.0f * StudPitch * static_cast<float>(row), y,
                  shiftZ + 4.0f * StudPitch * static_cast<float>(column));
    }

    // A wall of 2 × 4 bricks and plates in running bond, layer upon layer, Rows × Columns a
    // layer: every brick holds on to two below it, so the whole model is one rigid body.
    BasicArray<RefPointer<Brick>> MakeWall(u32 count)
    {
        BasicArray<RefPointer<Brick>> bricks;
        float y = 0.0f;
        for (u32 layer = 0; bricks.GetSize() < count; ++layer)
        {
            const bool plate = layer % 3 == 2;
            for (u32 row = 0; row < Rows && bricks.GetSize() < count; ++row)
            {
                for (u32 column = 0; column < Columns && bricks.GetSize() < count; ++column)
                {
                    bricks.Append(Make(plate ? Plate2x4 : Brick2x4, Spot(layer, row, column, y)));
                }
            }
            top = y + (plate ? PlateHeight : BrickHeight);
            topLayer = layer;
            y = top;
        }
        return bricks;
    }

    // Where beam k of chain c of the beams model stands: beams side by side along x, long
    // along z, each pinned to the next through one hole, so that every beam turns on its
    // pin and is a body of its own.
    static Matrix3D BeamSpot(u32 chain, u32 k)
    {
        const float chainX = static_cast<float>(chain % ChainsPerRow) * (BeamsPerChain + 2) * StudPitch;
        const float chainZ = static_cast<float>(chain / ChainsPerRow) * 8.0f * StudPitch;
        return At(chainX + StudPitch * static_cast<float>(k), 0.0f, chainZ);
    }

    // Chains of beams, a pin between neighbours; count counts beams and pins alike.
    BasicArray<RefPointer<Brick>> MakeBeams(u32 count)
    {
        BasicArray<RefPointer<Brick>> bricks;
        for (u32 chain = 0; bricks.GetSize() < count; ++chain)
        {
            for (u32 k = 0; k < BeamsPerChain && bricks.GetSize() < count; ++k)
            {
                const Matrix3D beam = BeamSpot(chain, k);
                bricks.Append(Make(Beam5, beam));
                if (k + 1 < BeamsPerChain && bricks.GetSize() < count)
                {
                    const float hole = (k % 2 == 0 ? -1.0f : 1.0f) * StudPitch;
                    bricks.Append(Make(Pin, beam * At(0.5f * StudPitch, BeamHoleHeight, hole)));
                }
            }
            chains = chain + 1;
        }
        return bricks;
    }

    InterfacePointer<BulletBrickPhysics> physics =
        InterfacePointer<BulletBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
    RefPointer<BrickConnect> creator;
    RefPointer<Scene> scene;
    // The height of the top of the wall, and its layer.
    float top = 0.0f;
    u32 topLayer = 0;
    u32 chains = 0;
};

enum class Kind
{
    Wall,
    Beams,
};

// One model per size for the whole run: building 10,000 bricks is itself the slow part.
// The models are never destroyed: at exit the scene's timing samplers, made after them,
// are already gone, and clearing a scene still reports to them.
// A model of the kind with all its bricks inserted as a load inserts them.
std::unique_ptr<Model> LoadedModel(u32 count, Kind kind)
{
    auto model = std::make_unique<Model>();
    BasicArray<RefPointer<Brick>> notInserted;
    model->scene->BatchInsert(kind == Kind::Wall ? model->MakeWall(count) : model->MakeBeams(count),
                              notInserted, nullptr, true, nullptr);
    if (!notInserted.IsEmpty() || model->scene->GetBricks().GetSize() != count)
    {
        std::fprintf(stderr, "the model of %u bricks did not go in whole (%u refused)\n", count,
                     notInserted.GetSize());
        std::exit(1);
    }
    return model;
}

Model& BuiltModel(u32 count, Kind kind = Kind::Wall)
{
    static auto& models = *new std::map<std::pair<u32, Kind>, std::unique_ptr<Model>>;
    std::unique_ptr<Model>& model = models[{count, kind}];
    if (!model)
        model = LoadedModel(count, kind);
    return *model;
}

// A 2 × 2 brick dropped onto the studs of the wall (connection test and collision test, as
// the building view asks before it inserts), at spots spread over the whole wall.
void BM_PlaceOneBrickOnTop(benchmark::State& state)
{
    Model& model = BuiltModel(static_cast<u32>(state.range(0)));
    RefPointer<Brick> brick = model.Make(Brick2x2, Matrix3D());
    u32 spot = 0;
    u64 placed = 0;
    for (auto _ : state)
    {
        spot = (spot * 37 + 11) % (Rows * Columns);
        const Matrix3D placement = Model::Spot(model.topLayer, spot / Columns, spot % Columns, model.top);
        Scene::ConnectionResult result;
        placed += model.scene->TestInsertWithConnections(brick.Get(), placement, result) ? 1 : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["placed"] = static_cast<double>(placed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlaceOneBrickOnTop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A pin tried in a free hole at the end of a chain of the beams model, a model of many
// bodies: the connection test meets the beams near the pin among thousands of bodies.
void BM_PlaceOnePinInBeams(benchmark::State& state)
{
    Model& model = BuiltModel(static_cast<u32>(state.range(0)), Kind::Beams);
    RefPointer<Brick> pin = model.Make(Pin, Matrix3D());
    u32 chain = 0;
    u64 placed = 0;
    for (auto _ : state)
    {
        chain = (chain * 37 + 11) % std::max(1u, model.chains - 1);
        const Matrix3D placement =
            Model::BeamSpot(chain, 0) * At(-0.5f * StudPitch, BeamHoleHeight, 2.0f * StudPitch);
        Scene::ConnectionResult result;
        placed += model.scene->TestInsertWithConnections(pin.Get(), placement, result) ? 1 : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["placed"] = static_cast<double>(placed) / static_cast<double>(state.iterations());
    u32 bodies = 0;
    for (const RefPointer<HingedElement>& hinged : model.scene->GetHingedElements())
        bodies += hinged->GetRigidElements().GetSize();
    state.counters["bodies"] = bodies;
}
BENCHMARK(BM_PlaceOnePinInBeams)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The same brick dropped half a stud off, half sunk into the wall's top layer: refused.
void BM_PlaceOneBrickIntoTheWall(benchmark::State& state)
{
    Model& model = BuiltModel(static_cast<u32>(state.range(0)));
    RefPointer<Brick> brick = model.Make(Brick2x2, Matrix3D());
    u32 spot = 0;
    u64 placed = 0;
    for (auto _ : state)
    {
        spot = (spot * 37 + 11) % (Rows * Columns);
        Matrix3D placement = Model::Spot(model.topLayer, spot / Columns, spot % Columns, model.top);
        placement.SetTranslation(placement.GetTranslation() +
                                 Vector3(0.5f * StudPitch, -0.5f * BrickHeight, 0));
        Scene::ConnectionResult result;
        placed += model.scene->TestInsertWithConnections(brick.Get(), placement, result) ? 1 : 0;
        benchmark::DoNotOptimize(result);
    }
    state.counters["placed"] = static_cast<double>(placed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlaceOneBrickIntoTheWall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Allows every contact, so that the test runs through all of them.
struct AllowingCallback : PhysicsCollisionCallback
{
    u32 IsAllowed(const PhysicsCollisionVolume&, const PhysicsCollisionVolume&) override
    {
        ++asked;
        return 1;
    }
    u64 asked = 0;
};

// The collision test alone of the drop onto the studs: the physics' share of a placement.
void BM_CollisionTestOnTop(benchmark::State& state)
{
    Model& model = BuiltModel(static_cast<u32>(state.range(0)));
    RefPointer<Brick> brick = model.Make(Brick2x2, Matrix3D());
    BaseBrickPhysicsPrimitiveElement* tested = brick->GetParts()[0]->GetElements()[0]->GetPhysicsElement();
    AllowingCallback allowing;
    u32 spot = 0;
    for (auto _ : state)
    {
        spot = (spot * 37 + 11) % (Rows * Columns);
        const Matrix3D placement = Model::Spot(model.topLayer, spot / Columns, spot % Columns, model.top);
        benchmark::DoNotOptimize(model.scene->GetPhysicsScene()->TestInsertPrimitiveElements(
            1, &tested, &placement, &allowing, nullptr));
    }
    state.counters["contactsAllowed"] =
        static_cast<double>(allowing.asked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CollisionTestOnTop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A whole wall batch-inserted into an empty scene with the collision test, as a model
// file loads.
void BM_BatchInsertWall(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    const u64 pairTestsBefore = KitProbeOperations::GetPairTestCount();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<Model>();
        BasicArray<RefPointer<Brick>> bricks = model->MakeWall(count);
        BasicArray<RefPointer<Brick>> notInserted;
        state.ResumeTiming();
        model->scene->BatchInsert(bricks, notInserted, nullptr, true, nullptr);
        state.PauseTiming();
        if (!notInserted.IsEmpty())
            state.SkipWithError("bricks of the wall were not inserted");
        model.reset();
        state.ResumeTiming();
    }
    state.counters["pairTestsPerBrick"] =
        static_cast<double>(KitProbeOperations::GetPairTestCount() - pairTestsBefore) /
        static_cast<double>(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BatchInsertWall)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(1)
    ->Complexity(benchmark::oN);

// A hostile model: copies of one 2 × 4 brick all in one place, batch-inserted with the
// collision test as a load inserts them. All but the first are refused; the work must
// grow with the number of copies, not with its square.
void BM_BatchInsertCopiesInOnePlace(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    u64 refused = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<Model>();
        BasicArray<RefPointer<Brick>> copies;
        for (u32 i = 0; i < count; ++i)
            copies.Append(model->Make(Brick2x4, Matrix3D()));
        BasicArray<RefPointer<Brick>> notInserted;
        state.ResumeTiming();
        model->scene->BatchInsert(copies, notInserted, nullptr, true, nullptr);
        state.PauseTiming();
        refused = notInserted.GetSize();
        if (model->scene->GetBricks().GetSize() != 1)
            state.SkipWithError("not exactly one copy was placed");
        model.reset();
        state.ResumeTiming();
    }
    state.counters["refused"] = static_cast<double>(refused);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BatchInsertCopiesInOnePlace)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same copies read from a stored model into a scene: creating the bricks, the batch
// insertion and handing the unplaceable ones back.
void BM_LoadCopiesInOnePlace(benchmark::State& state)
{
    const u32 count = static_cast<u32>(state.range(0));
    Primitive* primitive = ShippedLibraryDatabase()->GetPrimitive(Brick2x4);
    RefPointer<StorageScene2> stored(new StorageScene2);
    stored->metas.Append(StorageScene2::Meta(String("BrickSet"), String("version"), String("1000")));
    for (u32 i = 0; i < count; ++i)
    {
        RefPointer<StorageScene2::Brick> brick(new StorageScene2::Brick);
        brick->designID = Brick2x4;
        RefPointer<StorageScene2::Part> part(new StorageScene2::Part(Brick2x4));
        part->materials.Append(21);
        part->brick = brick.Get();
        for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
        {
            RefPointer<StorageScene2::Bone> storedBone(new StorageScene2::Bone);
            storedBone->transformation = primitive->GetBone(bone).transformation;
            storedBone->part = part.Get();
            part->bones.Append(storedBone);
        }
        brick->parts.Append(part);
        stored->bricks.Append(brick);
    }
    u64 unplaceableCount = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<Model>();
        StorageToSceneMaps maps;
        Scene::StoredBrickList unplaceable;
        Scene::StoredBrickList missing;
        state.ResumeTiming();
        model->scene->BeginUpdate();
        const bool loaded = model->scene->LoadFromStorageScene(*stored, maps, unplaceable, missing,
                                                               ShippedLibraryDatabase(), nullptr, nullptr);
        model->scene->EndUpdate();
        state.PauseTiming();
        unplaceableCount = unplaceable.GetSize();
        if (!loaded || model->scene->GetBricks().GetSize() != 1 || !missing.IsEmpty())
            state.SkipWithError("the copies did not load as one brick");
        model.reset();
        state.ResumeTiming();
    }
    state.counters["unplaceable"] = static_cast<double>(unplaceableCount);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadCopiesInOnePlace)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The heap in use now, of every arena.
double HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd);
}

// What a model keeps on the heap once loaded, per brick: its bricks, their connections,
// bodies and joints, as a load leaves them. What all models share (the library, the shapes
// of each design) is made first by a small model of the same kind.
void BM_LoadedModelHeapPerBrick(benchmark::State& state, Kind kind)
{
    const u32 count = static_cast<u32>(state.range(0));
    LoadedModel(100, kind).reset();
    double bytes = 0.0;
    for (auto _ : state)
    {
        const double before = HeapInUse();
        std::unique_ptr<Model> model = LoadedModel(count, kind);
        bytes += HeapInUse() - before;
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.counters["heapPerBrick_B"] = bytes / (static_cast<double>(state.iterations()) * count);
}
BENCHMARK_CAPTURE(BM_LoadedModelHeapPerBrick, Wall, Kind::Wall)
    ->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadedModelHeapPerBrick, Beams, Kind::Beams)
    ->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Where the n-th test of a run places its brick: spread over the wall's top, or in the free
// hole at the start of a chain of beams.
Matrix3D TestSpot(const Model& model, Kind kind, u32 n)
{
    if (kind == Kind::Wall)
    {
        const u32 spot = (n * 37 + Rows * Columns / 2) % (Rows * Columns);
        return Model::Spot(model.topLayer, spot / Columns, spot % Columns, model.top);
    }
    const u32 chain = (n * 37 + model.chains / 2) % std::max(1u, model.chains - 1);
    return Model::BeamSpot(chain, 0) * At(-0.5f * StudPitch, BeamHoleHeight, 2.0f * StudPitch);
}

} // namespace

// The first placement test after a load, beside the mean of the tests that follow it:
// every iteration loads the model afresh on a thread of its own, as the application's
// loader does (not timed), and times one test, a 2 × 2 brick onto the wall's studs or a
// pin into a beam's hole. Whatever the first test builds lazily shows here. The later
// tests, at spots spread over the model, are timed apart: "laterMean_us".
void BM_FirstPlacementAfterLoad(benchmark::State& state, Kind kind)
{
    constexpr u32 laterTests = 200;
    const u32 count = static_cast<u32>(state.range(0));
    u64 placed = 0;
    double laterSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Model> model;
        std::thread loader([&] { model = LoadedModel(count, kind); });
        loader.join();
        RefPointer<Brick> brick = model->Make(kind == Kind::Wall ? Brick2x2 : Pin, Matrix3D());
        const Matrix3D placement = TestSpot(*model, kind, 0);
        Scene::ConnectionResult result;
        state.ResumeTiming();
        placed += model->scene->TestInsertWithConnections(brick.Get(), placement, result) ? 1 : 0;
        state.PauseTiming();
        const auto laterStart = std::chrono::steady_clock::now();
        for (u32 n = 1; n <= laterTests; ++n)
        {
            Scene::ConnectionResult later;
            benchmark::DoNotOptimize(
                model->scene->TestInsertWithConnections(brick.Get(), TestSpot(*model, kind, n), later));
        }
        laterSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - laterStart).count();
        model.reset();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["placed"] = static_cast<double>(placed) / iterations;
    state.counters["laterMean_us"] = laterSeconds * 1e6 / (iterations * laterTests);
}
BENCHMARK_CAPTURE(BM_FirstPlacementAfterLoad, Wall, Kind::Wall)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstPlacementAfterLoad, Beams, Kind::Beams)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMicrosecond);

// Clearing a loaded model, as closing it, opening another or starting a new one does: every
// iteration loads the model afresh (not timed) and times only the scene's Clear. Clearing
// should cost no more than the load did: "loadMs" is that load, "teardownMs" what releasing
// the cleared scene with its physics costs after it.
void BM_ClearLoadedModel(benchmark::State& state, Kind kind)
{
    const u32 count = static_cast<u32>(state.range(0));
    double loadSeconds = 0.0;
    double teardownSeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const auto loadStart = std::chrono::steady_clock::now();
        std::unique_ptr<Model> model = LoadedModel(count, kind);
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
        state.ResumeTiming();
        model->scene->Clear();
        state.PauseTiming();
        if (!model->scene->GetBricks().IsEmpty())
            state.SkipWithError("the cleared scene still holds bricks");
        const auto teardownStart = std::chrono::steady_clock::now();
        model.reset();
        teardownSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - teardownStart).count();
        state.ResumeTiming();
    }
    state.counters["loadMs"] = loadSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["teardownMs"] = teardownSeconds * 1e3 / static_cast<double>(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK_CAPTURE(BM_ClearLoadedModel, Wall, Kind::Wall)
    ->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ClearLoadedModel, Beams, Kind::Beams)
    ->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
