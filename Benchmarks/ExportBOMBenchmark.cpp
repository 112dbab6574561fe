#include "Base/Platform.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Commands/ExportBOMCommand.h"
#include "ShippedPictureSupport.h"
#include "Storage/Path.h"

#include <benchmark/benchmark.h>

#include <filesystem>

// What the user waits for after choosing the file of a bill of materials: a model of 1,000
// bricks in 100 kinds (ten designs in ten colours) counted into rows, a 128 × 128 picture
// drawn and encoded for each row, the workbook put together in memory and written to disk.

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr int kWindowSide = 256;

void BM_ExportBillOfMaterials(benchmark::State& state)
{
    ShippedBuildingView shipped;
    if (const char* failure = shipped.Start(kWindowSide, kWindowSide))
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
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kivmaker-exportbom-benchmark";
    std::filesystem::create_directories(folder);
    Path target;
    target.Append(Platform::NativePathToPath(String((folder / "bom.xlsx").string().c_str())));
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(view);
    bool written = true;
    for (auto _ : state)
        written = command->ExportTo(target) && written;
    if (!written)
        state.SkipWithError("the workbook was not written");
    state.counters["bricks"] = static_cast<double>(view->GetScene()->GetBricks().GetSize());
    state.counters["rows"] = static_cast<double>(kShippedKinds);
    state.counters["kB"] = static_cast<double>(std::filesystem::file_size(folder / "bom.xlsx")) / 1024.0;
    command->FinalRelease();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_ExportBillOfMaterials)->Unit(benchmark::kMillisecond)->Iterations(3);
