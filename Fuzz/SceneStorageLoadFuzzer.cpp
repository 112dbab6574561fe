// A model file read by the version 5 reader and built into a scene as the model-loading
// thread builds it, with connection and collision tests, its building instruction read and
// played as the building guide plays it, then saved back from the scene.
// The brick database holds two small studded bricks (designs 1 and 2, the second with two
// decoration faces). The first input byte picks the progress report at which the load is
// cancelled (0: never); the rest is the model file.

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneLoadCallback.h"
#include "Connectivity/SceneToStorageMaps.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "Support/FuzzSceneLibrary.h"
#include "Support/FuzzSceneLoad.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

struct CancellingCallback : Scene::LoadCallback
{
    bool OnBrickCreated(const StorageScene2::Brick*, Brick*) override { return true; }
    bool OnProgress(u32 percent) override
    {
        Fuzz::Check(percent <= 100, "progress stays within 100");
        return ++reports != cancelAt;
    }
    u32 reports = 0;
    u32 cancelAt = 0;
};

void CheckMapsAgainstScene(const StorageToSceneMaps& maps, Scene& scene)
{
    for (const auto& [stored, brick] : maps.bricks)
        Fuzz::Check(scene.GetBricks().Contains(RefPointer<Brick>(brick)), "a mapped brick is in the scene");
    for (const auto& [stored, part] : maps.parts)
        Fuzz::Check(part->GetBrick() && scene.GetBricks().Contains(RefPointer<Brick>(part->GetBrick())),
                    "a mapped part is in a placed brick");
    for (const auto& [stored, element] : maps.bones)
        Fuzz::Check(scene.GetPrimitiveElements().Contains(RefPointer<PrimitiveElement>(element)),
                    "a mapped bone is a placed element");
}

// Reads the first instruction as the loading thread does, plays it as the building guide
// does, stores the played events again and saves the result into the saved model.
void CheckInstruction(const StorageScene2& stored, const StorageToSceneMaps& maps, Scene& scene,
                      StorageScene2& saved, const SceneToStorageMaps& savedMaps)
{
    if (stored.buildingInstructions.IsEmpty())
        return;
    RefPointer<BIStorage> storage = Make<BIStorage>();
    if (!storage->Load(stored.buildingInstructions[0], maps.bones, &scene))
    {
        Fuzz::Check(storage->GetEvents().IsEmpty() && storage->GetName().IsEmpty(),
                    "a refused instruction leaves the storage empty");
        return;
    }
    BISubstepEventMap map;
    Fuzz::Check(storage->BuildEventMap(map) && map.Contains(nullptr), "a loaded instruction can be played");
    RefPointer<BIStorage> played = Make<BIStorage>();
    played->SetRepository(storage->GetRepository());
    played->SetName(storage->GetName());
    if (played->SetFromEvents(map[nullptr], map))
    {
        BISubstepEventMap again;
        Fuzz::Check(played->BuildEventMap(again), "a stored played instruction can be played again");
    }
    const u32 records = saved.buildingInstructions.GetSize();
    if (storage->Save(saved, savedMaps))
    {
        Fuzz::Check(saved.buildingInstructions.GetSize() == records + 1, "a save appends one record");
        for (u32 i = 0; i < saved.cameras.GetSize(); ++i)
            for (u32 j = i + 1; j < saved.cameras.GetSize(); ++j)
                Fuzz::Check(saved.cameras[i] != saved.cameras[j], "a camera is listed once");
    }
    else
    {
        Fuzz::Check(saved.buildingInstructions.GetSize() == records, "a failed save leaves the records");
    }
}

} // namespace

KIVMAKER_FUZZ_TARGET(SceneStorageLoadFuzzer)
{
    if (size == 0)
        return;
    static Fuzz::FuzzSceneLibrary library(
        {"", "<Decoration faces=\"2\" subMaterialRedirectLookupTable=\"1,0,\"/>"});
    const RefPointer<StorageScene2> stored = library.ReadModel(data + 1, size - 1, 64);
    if (!stored)
        return;

    CancellingCallback callback;
    callback.cancelAt = data[0];
    const Fuzz::FuzzSceneLoad load(library, *stored, callback);
    const RefPointer<Scene>& scene = load.scene;
    const StorageToSceneMaps& maps = load.maps;
    Fuzz::Check(load.unplaceable.GetSize() + load.missing.GetSize() <= stored->bricks.GetSize(),
                "no stored brick is listed twice");
    if (!load.loaded)
    {
        Fuzz::Check(maps.bricks.IsEmpty() && maps.parts.IsEmpty() && maps.bones.IsEmpty(),
                    "a cancelled load leaves the maps empty");
        scene->Clear();
        return;
    }
    CheckMapsAgainstScene(maps, *scene);

    RefPointer<StorageScene2> saved = Make<StorageScene2>();
    SceneToStorageMaps savedMaps;
    scene->SaveToStorageScene(*saved, savedMaps);
    // The save walks the structure, so a brick without elements has nothing to save.
    u32 bricksWithElements = 0;
    for (const RefPointer<Brick>& brick : scene->GetBricks())
    {
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            if (!part->GetElements().IsEmpty())
            {
                ++bricksWithElements;
                break;
            }
        }
    }
    Fuzz::Check(saved->bricks.GetSize() == bricksWithElements, "every placed brick is saved once");
    CheckInstruction(*stored, maps, *scene, *saved, savedMaps);
    for (const RefPointer<StorageScene2::Brick>& brick : saved->bricks)
    {
        for (const RefPointer<StorageScene2::Part>& part : brick->parts)
        {
            for (const RefPointer<StorageScene2::Bone>& bone : part->bones)
                Fuzz::Check(bone && bone->part == part.Get(),
                            "every saved bone slot is filled by its part's bone");
        }
    }
    scene->Clear();
}
