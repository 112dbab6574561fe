#include "../Products/KIV/Tests/KIVLib/Modes/BGModeTestSupport.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Modes/HTMLBIGenerator.h"
#include "ShippedPictureSupport.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/FilePanels.h"
#include "UI/ControlKitTestSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

// What the user waits for after choosing the folder of the HTML building instructions: the
// guide of a model of 1,000 bricks in 100 kinds (ten designs in ten colours) exported in
// N steps, each step an 800 × 600 picture, each kind a 64 × 64 picture, and the page.
// The counters give the time per step and per brick picture; the per-step time stays flat
// as the steps grow.

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kHTMLWindowWidth = 800;
constexpr int kHTMLWindowHeight = 600;

class ExportFolderAnswer : public FilePanelResponder
{
public:
    void Answer(const FilePanelRequest&, FilePanelAnswer& answer) override
    {
        answer.confirmed = true;
        answer.nativePath = String(native.c_str());
    }
    std::string native;
};

void BM_ExportHTMLInstructions(benchmark::State& state)
{
    const u32 steps = static_cast<u32>(state.range(0));
    FakeControlKitServices kit;
    ShippedBuildingView shipped;
    if (const char* failure = shipped.Start(kHTMLWindowWidth, kHTMLWindowHeight))
    {
        state.SkipWithError(failure);
        return;
    }
    BrickConnectSceneControl* view = shipped.view.Get();
    BrickConnectSceneManager* scenes = shipped.scenes.Get();
    if (!PutBricksOfAHundredKinds(*scenes, *view->GetScene()))
    {
        state.SkipWithError("a design is missing from the shipped library");
        return;
    }
    std::vector<Brick*> sceneBricks;
    for (const RefPointer<Brick>& brick : view->GetScene()->GetBricks())
        sceneBricks.push_back(brick.Get());
    std::vector<RefPointer<BIBrickPrimitive>> bricks = InstructionBricksOf(sceneBricks);
    StepThroughApplication guide(view->GetScene());
    const std::size_t perStep = (bricks.size() + steps - 1) / steps;
    for (std::size_t first = 0; first < bricks.size(); first += perStep)
    {
        guide.AddStep({});
        for (std::size_t i = first; i < first + perStep && i < bricks.size(); ++i)
            guide.events.Append(Make<BIEventBrick>(bricks[i].Get()));
    }
    RefPointer<StepThroughMode> mode = Make<StepThroughMode>(shipped.controls.Get(), shipped.window.Get(), view, &guide);
    RefPointer<HTMLBIGenerator> generator = Make<HTMLBIGenerator>(view, shipped.controls.Get(), scenes, mode.Get());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivmaker-htmlbi-benchmark";
    std::filesystem::create_directories(folder);
    ExportFolderAnswer answer;
    answer.native = folder.string();
    SetFilePanelResponder(&answer);
    bool finished = true;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(folder / "Building Instructions [No Name]-images");
        std::filesystem::remove(folder / "Building Instructions [No Name].html");
        state.ResumeTiming();
        finished = generator->Generate(nullptr) && finished;
        while (generator->IsRunning())
            generator->Update();
        finished = std::filesystem::exists(folder / "Building Instructions [No Name].html") && finished;
    }
    if (!finished)
        state.SkipWithError("the page was not written");
    const auto perIteration = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["s_per_step"] = benchmark::Counter(static_cast<double>(steps), perIteration);
    state.counters["s_per_brick_picture"] =
        benchmark::Counter(static_cast<double>(kShippedKinds), perIteration);
    SetFilePanelResponder(nullptr);
    generator->FinalRelease();
    generator = nullptr;
    mode = nullptr;
    std::filesystem::remove_all(folder);
}

} // namespace

// Wall time: the step pictures are encoded on worker threads, which the main thread's CPU time misses.
BENCHMARK(BM_ExportHTMLInstructions)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
