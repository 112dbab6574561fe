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

#include <chrono>
#include <thread>

// What the user waits for after asking for a building guide: the generator turns a model of
// 1,000 bricks (ten walls of 2x4 bricks, each row shifted by half a brick) into its
// instruction on its worker thread while the main thread ticks. With the renderer the camera
// finding tests on the main thread which bricks each camera sees; without it every step keeps
// the first camera, so the engine alone is timed and the difference is the camera finding.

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

void BM_GenerateBuildingGuide(benchmark::State& state)
{
    const bool withCameras = state.range(0) != 0;
    BI::RegisterWithBuildingView();
    // The generator finds its renderer through the view's control manager.
    ShippedBuildingView shipped;
    if (const char* failure = shipped.Start(kWindowSide, kWindowSide, withCameras))
    {
        state.SkipWithError(failure);
        return;
    }
    BrickConnectSceneControl* view = shipped.view.Get();
    const RefPointer<StorageScene2> tree = MakeWalls(*shipped.scenes->GetBrickDatabase());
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
    end->Disconnect();
    BuildingInstructionHolder::SetMaker(nullptr);
}

} // namespace

BENCHMARK(BM_GenerateBuildingGuide)->ArgName("cameras")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
