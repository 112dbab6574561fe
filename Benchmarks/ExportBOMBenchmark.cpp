#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/BuildingView/KIVBrickConnect.h"
#include "KIVLib/Commands/ExportBOMCommand.h"
#include "KIVLib/Core/UndoManager.h"
#include "ShippedPictureSupport.h"
#include "Physics/BulletBrickPhysics.h"
#include "Render/OpenGLRender/OpenGLRender.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/MemoryPreferencesScope.h"
#include "UI/ControlTestSupport.h"
#include "UI/Gui/AssetFolderServices.h"
#include "UI/RenderControlManager.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// What the user waits for after choosing the file of a bill of materials: a model of 1,000
// bricks in 100 kinds (ten designs in ten colours) counted into rows, a 128 × 128 picture
// drawn and encoded for each row, the workbook put together in memory and written to disk.

using namespace VARO;
using namespace VARO::Testing;

namespace {

constexpr u32 kDesigns[] = {3001, 3002, 3003, 3004, 2357, 2420, 2412, 2431, 2436, 2456};
constexpr u32 kMaterials[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
constexpr u32 kBricksOfAKind = 10;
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
    float x = 0.0f;
    for (u32 design : kDesigns)
    {
        for (u32 material : kMaterials)
        {
            for (u32 i = 0; i < kBricksOfAKind; ++i, x += 40.0f)
            {
                if (!PutBrick(*scenes, *view->GetScene(), design, material, Vector3(x, 0.0f, 0.0f)))
                {
                    state.SkipWithError("a design is missing from the shipped library");
                    return;
                }
            }
        }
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
    state.counters["rows"] = static_cast<double>(std::size(kDesigns) * std::size(kMaterials));
    state.counters["kB"] = static_cast<double>(std::filesystem::file_size(folder / "bom.xlsx")) / 1024.0;
    command->FinalRelease();
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(BM_ExportBillOfMaterials)->Unit(benchmark::kMillisecond)->Iterations(3);
