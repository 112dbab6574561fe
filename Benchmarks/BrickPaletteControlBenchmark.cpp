/*
 * Measures how long a BrickPaletteControl takes to be given its palette again, without a real
 * window or application around it. ShippedPalette loads the library and the brand bags once per
 * process, and two small stubs stand in for the window and the scene manager's host. The benchmark
 * builds the control on top of these, fills it and opens its sections before the clock starts,
 * then sets the same palette in the timed loop.
 */
#include "Base/Platform.h"
#include "BrickDatabase/BrickDatabase.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/BuildingView/BrickConnectSceneManagerHost.h"
#include "KIVLib/Core/BrickPalette.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Palettes/BrickPaletteControl.h"
#include "Platform/Qt/Window.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "UI/ControlManager.h"

#include <benchmark/benchmark.h>

// Rebuilding the brick palette control's items and sections for a palette of the three
// shipped bags, as the edit mode does whenever the palette changes: one picture item per
// brick, every section open.

using namespace VARO;

namespace {

// Supplies a fixed content size, the same 1024 x 768 that the control is created with.
class HeadlessWindow : public Window
{
public:
    Vector2 GetContentSize() override { return Vector2(1024.0f, 768.0f); }
};

// Answers with the plainest setup: no shaders, no round edges, no user folder and no physics.
class BenchmarkHost : public BrickConnectSceneManagerHost
{
public:
    bool GetUseShadersInScene() const override { return false; }
    bool GetUseShadersInPalette() const override { return false; }
    bool GetUseRoundEdges() const override { return false; }
    void SwitchOffRoundEdges() override {}
    RefPointer<Directory> GetUserDataDirectory() override { return nullptr; }
    BaseBrickPhysics* GetBrickPhysics() override { return nullptr; }
};

RefPointer<Directory> Assets()
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(KIVMAKER_LIBRARY_FOLDER)),
                                               false);
}

// The shipped palettes of every brand, on the shipped library.
struct ShippedPalette
{
    // Each early return leaves palette null, and that is what the benchmark tests; database alone
    // proves nothing, since it is already set when Load fails.
    ShippedPalette()
    {
        RegisterStorageFactories();
        const RefPointer<Directory> assets = Assets();
        const RefPointer<Directory> folder = assets ? assets->OpenDirectory(String("db"), false) : nullptr;
        if (!folder)
            return;
        database = new BrickDatabase(folder.Get());
        if (!database->Load(true, false))
            return;
        BrickPalette::LoadMainGroupMap(*folder);
        palette = new BrickPalette(KIVBrand);
        // A brand whose folder or bag does not load is skipped, so the palette can hold fewer than
        // three bags and the benchmark still runs. The "items" counter shows how much was really
        // built.
        for (const char* brand : {"KIV", "Quorvik", "Brontel"})
        {
            const RefPointer<Directory> palettes = assets->OpenDirectory(String("Palettes"), false);
            const RefPointer<Directory> bagFolder =
                palettes ? palettes->OpenDirectory(String(brand), false) : nullptr;
            BrickPalette::Bag bag;
            PaletteNames names;
            if (bagFolder && BrickPaletteBagLoaderPAXML().Load(*bagFolder, bag, *database, names))
                palette->AddBag(bag);
        }
    }

    RefPointer<BrickDatabase> database;
    RefPointer<BrickPalette> palette;
};

void BM_SetBricksOverTheShippedBags(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles the
    // iteration count; the loading happens on the first call only.
    static ShippedPalette shipped;
    if (!shipped.palette)
    {
        state.SkipWithError("the shipped library or palettes are missing");
        return;
    }
    // Declared before the scene manager, which gets its address, so that it is destroyed after it.
    BenchmarkHost host;
    const RefPointer<HeadlessWindow> window(new HeadlessWindow());
    const RefPointer<ControlManager> manager(new ControlManager(window.Get()));
    manager->Initialize();
    const RefPointer<BrickConnectSceneManager> scenes(new BrickConnectSceneManager(&host));
    scenes->SetBrickDatabase(shipped.database.Get());
    const RefPointer<BrickPaletteControl> control(
        new BrickPaletteControl(manager.Get(), scenes.Get(), nullptr, nullptr, true));
    control->Create(manager->GetBackground(), nullptr, 7, Rect(0, 0, 1024, 768), 0, true);
    control->Initialize(Vector2(64, 64));
    // This first fill is untimed, so the loop measures replacing existing contents.
    control->SetBrickPalette(shipped.palette.Get());
    control->ExpandAllMainGroups();
    for (auto _ : state)
        control->SetBrickPalette(shipped.palette.Get());
    state.counters["items"] = static_cast<double>(control->GetItems().GetSize());
    // Read the item count before this: the palette is taken away here, and the control is then
    // detached from its parent before the local references go.
    control->SetBrickPalette(nullptr);
    control->SetParent(nullptr, nullptr);
}
BENCHMARK(BM_SetBricksOverTheShippedBags)->Unit(benchmark::kMillisecond);

} // namespace
