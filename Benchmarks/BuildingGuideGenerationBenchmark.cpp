#include "BenchmarkModelMaker.h"

#include "Base/SystemUpdater.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Scene.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGeneratorObserver.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "ShippedPictureSupport.h"
#include "StoredBrickSupport.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

// What the user waits for after asking for a building guide: the generator turns a model into
// its instruction on its worker thread while the main thread ticks. With the renderer the
// camera finding tests on the main thread which bricks each camera sees; without it every step
// keeps the first camera, so the engine alone is timed and the difference is the camera finding.
// The first model is ten separate walls of 100 bricks; the others are one connected body of
// 1,000 to 10,000 bricks: a running-bond wall of 2x4 bricks, 100 a course, or the same wall
// with every third course of 2x4 plates.

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr u32 kBrick2x4 = 3001;
constexpr float kBrickHeight = 0.96f;
constexpr float kBrickLength = 3.2f;
constexpr u32 kWalls = 10;
constexpr u32 kRows = 10;
constexpr u32 kBricksPerRow = 10;
constexpr float kWallSpacing = 20.0f;
constexpr int kWindowSide = 256;

RefPointer<StorageScene2> MakeWalls(BrickDatabase& database)
{
    RefPointer<StorageScene2> tree(new StorageScene2);
    const Primitive* primitive = database.GetPrimitive(kBrick2x4);
    if (!primitive)
        return nullptr;
    for (u32 wall = 0; wall < kWalls; ++wall)
    {
        for (u32 row = 0; row < kRows; ++row)
        {
            const float shift = row % 2 == 0 ? 0.0f : kBrickLength * 0.5f;
            for (u32 i = 0; i < kBricksPerRow; ++i)
            {
                Matrix3D placement;
                placement.SetTranslation(
                    Vector3(kWallSpacing * float(wall), kBrickHeight * float(row), shift + kBrickLength * float(i)));
                AppendStoredBrick(*tree, *primitive, kBrick2x4, placement, 21 + row % 4);
            }
        }
    }
    return tree;
}

struct GenerationEnd : BuildingGuideGeneratorObserver
{
    void OnGenerationFinished(bool success) override
    {
        ended = true;
        generated = success;
    }
    bool ended = false;
    bool generated = false;
};

// Ticks as the modal loop of a running generation does, without its 10 ms pause.
bool RunToEnd(BuildingGuideGenerator& generator, GenerationEnd& end)
{
    end.ended = false;
    if (!generator.Generate(true))
        return false;
    while (!end.ended)
    {
        SystemUpdater::ConnectQueued();
        SystemUpdater::Get()->Update();
        generator.Update();
        std::this_thread::yield();
    }
    return end.generated;
}

// The same wall as the shared model maker's, with every third course of plates.
RefPointer<StorageScene2> MakeBricksAndPlates(BrickDatabase& database, u32 wanted)
{
    using namespace BenchmarkModels;
    RefPointer<StorageScene2> tree(new StorageScene2);
    const Primitive* brick = database.GetPrimitive(Brick2x4);
    const Primitive* plate = database.GetPrimitive(Plate2x4);
    if (!brick || !plate)
        return nullptr;
    float height = 0.0f;
    for (u32 course = 0; tree->bricks.GetSize() < wanted; ++course)
    {
        const bool plates = course % 3 == 2;
        const float shift = course % 2 ? 2.0f * Pitch : 0.0f;
        for (u32 k = 0; k < 100 && tree->bricks.GetSize() < wanted; ++k)
            AppendStoredBrick(*tree, plates ? *plate : *brick, plates ? Plate2x4 : Brick2x4,
                              At(0.0f, height, shift + 4.0f * Pitch * k), 21 + (course + k) % 4);
        height += plates ? PlateHeight : BrickHeight;
    }
    return tree;
}

enum class GuideModel
{
    TenWalls,
    Wall,
    BricksAndPlates,
};

RefPointer<StorageScene2> MakeGuideModel(BrickDatabase& database, GuideModel model, u32 bricks)
{
    switch (model)
    {
    case GuideModel::TenWalls:
        return MakeWalls(database);
    case GuideModel::Wall:
        return BenchmarkModels::ModelMaker(&database, bricks).Make(BenchmarkModels::Model::Wall);
    case GuideModel::BricksAndPlates:
        return MakeBricksAndPlates(database, bricks);
    }
    return nullptr;
}

// The process's peak resident size so far; a benchmark run alone gives its own peak.
double PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void GenerateGuide(benchmark::State& state, GuideModel model, u32 bricks, bool withCameras)
{
    BI::RegisterWithBuildingView();
    // The generator finds its renderer through the view's control manager.
    ShippedBuildingView shipped;
    if (const char* failure = shipped.Start(kWindowSide, kWindowSide, withCameras))
    {
        state.SkipWithError(failure);
        return;
    }
    BrickConnectSceneControl* view = shipped.view.Get();
    const RefPointer<StorageScene2> tree = MakeGuideModel(*shipped.scenes->GetBrickDatabase(), model, bricks);
    if (!tree || !view->StartModelLoad(tree.Get()))
    {
        state.SkipWithError("the model does not load");
        return;
    }
    while (view->IsLoading())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    view->OnLoadFinished();
    const RefPointer<BuildingGuideGenerator> generator = Make<BuildingGuideGenerator>(view);
    const RefPointer<GenerationEnd> end = Make<GenerationEnd>();
    end->Connect(generator.Get());
    bool generated = true;
    for (auto _ : state)
        generated = RunToEnd(*generator, *end) && generated;
    if (!generated)
        state.SkipWithError("no guide was generated");
    state.counters["bricks"] = static_cast<double>(view->GetScene()->GetBricks().GetSize());
    state.counters["peak_MB"] = PeakMegabytes();
    end->Disconnect();
    BuildingInstructionHolder::SetMaker(nullptr);
}

void BM_GenerateBuildingGuide(benchmark::State& state)
{
    GenerateGuide(state, GuideModel::TenWalls, kWalls * kRows * kBricksPerRow, state.range(0) != 0);
}

// As the command runs it, camera finding included.
void BM_GenerateConnectedGuide(benchmark::State& state)
{
    GenerateGuide(state, static_cast<GuideModel>(state.range(0)), static_cast<u32>(state.range(1)),
                  state.range(2) != 0);
}

} // namespace

BENCHMARK(BM_GenerateBuildingGuide)->ArgName("cameras")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_GenerateConnectedGuide)
    ->ArgNames({"model", "bricks", "cameras"})
    ->ArgsProduct({{static_cast<int>(GuideModel::Wall), static_cast<int>(GuideModel::BricksAndPlates)},
                   {1000, 3000, 10000},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
