// A model file read by the version 5 reader and built into a scene as the model-loading
// thread builds it; its stored building instruction is read as the loading thread reads it,
// then played as the building guide plays a model that brought one: the guide engine takes
// it over, replays it, and is walked to the end and back.
// The brick database holds one small studded brick (design 1). The model file is the input.

#include "Connectivity/Scene.h"
#include "Connectivity/SceneLoadCallback.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "Support/FuzzSceneLibrary.h"
#include "Support/FuzzSceneLoad.h"
#include "Support/FuzzTarget.h"

using namespace VARO;

namespace {

struct PlaybackLoadCallback : Scene::LoadCallback
{
    bool OnBrickCreated(const StorageScene2::Brick*, Brick*) override { return true; }
    bool OnProgress(u32) override { return true; }
};

u32 CountPrimitives(const BIBrickRepository& repository)
{
    u32 count = 0;
    for (const RefPointer<BIBrick>& brick : repository.GetBricks())
        count += brick && brick->IsPrimitive() ? 1 : 0;
    return count;
}

void PlayStoredGuide(Scene& scene, BIStorage& storage)
{
    RefPointer<BGAutomaticApplication> guide = Make<BGAutomaticApplication>(nullptr);
    guide->Initialize(&scene, &storage);
    guide->SetProgram(Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f));
    if (guide->GenerateAll() < 0 || !guide->HasGenerator())
    {
        guide->Clear();
        return;
    }
    BIBrick::PrimitiveSet placed;
    Fuzz::Check(BIStorage::CollectPlayedPrimitives(guide->GetSubstepEventMap(), guide->GetTopLevelEvents(),
                                                   placed, 0),
                "the played guide places no brick twice");
    Fuzz::Check(placed.GetSize() == CountPrimitives(guide->GetRepository()),
                "the played guide places every brick of the model");

    // Forward step by step to the end, then back to the start.
    const u32 bound = 4 * static_cast<u32>(guide->GetEventCount()) + 4;
    BIEvent::EventList applied;
    RefPointer<StorageScene2::Camera> camera;
    u32 steps = 0;
    while (steps <= bound && guide->NextStep(applied, &camera))
        ++steps;
    Fuzz::Check(steps <= bound, "stepping forward ends");
    guide->FastForward();
    Fuzz::Check(guide->IsAtEnd(), "the end is reached");
    guide->Rewind();
    Fuzz::Check(guide->IsAtStart(), "the start is reached again");
    guide->Clear();
}

} // namespace

KIVMAKER_FUZZ_TARGET(StoredGuidePlaybackFuzzer)
{
    static Fuzz::FuzzSceneLibrary library({""});
    const RefPointer<StorageScene2> stored = library.ReadModel(data, size, 32);
    // A model whose instruction the reader refused opens without it: nothing to play.
    if (!stored || stored->buildingInstructions.IsEmpty())
        return;

    PlaybackLoadCallback callback;
    const Fuzz::FuzzSceneLoad load(library, *stored, callback);
    const RefPointer<Scene>& scene = load.scene;
    if (!load.loaded)
    {
        scene->Clear();
        return;
    }
    RefPointer<BIStorage> storage = Make<BIStorage>();
    if (storage->Load(stored->buildingInstructions[0], load.maps.bones, scene.Get()))
    {
        BISubstepEventMap map;
        Fuzz::Check(storage->BuildEventMap(map), "a loaded instruction can be played");
        BIBrick::PrimitiveSet placed;
        Fuzz::Check(BIStorage::CollectPlayedPrimitives(map, map[nullptr], placed, 0) &&
                        placed.GetSize() == CountPrimitives(*storage->GetRepository()),
                    "a loaded instruction places every brick of the model once");
        PlayStoredGuide(*scene, *storage);
    }
    else
    {
        Fuzz::Check(storage->IsEmpty() && storage->GetName().IsEmpty(),
                    "a refused instruction leaves nothing");
    }
    scene->Clear();
}
