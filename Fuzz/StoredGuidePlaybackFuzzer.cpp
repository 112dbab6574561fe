// A model file read by the version 5 reader and built into a scene as the model-loading
// thread builds it; its stored building instruction is read as the loading thread reads it,
// then played as the building guide plays a model that brought one: the guide engine takes
// it over, replays it, and is walked to the end and back.
// The brick database holds one small studded brick (design 1). The model file is the input.

#include "Base/AString.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneLoadCallback.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BIBrickRepository.h"
#include "KIVLib/BuildingInstructions/BIBrickSubstep.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "ModelIO/ModelLoaderQBZML5.h"
#include "Physics/BulletBrickPhysics.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <string>

using namespace VARO;

namespace {

struct PlaybackLibrary
{
    PlaybackLibrary()
    {
        const std::string brick =
            "<VAROPrimitive versionMajor=\"1\" versionMinor=\"0\">"
            "<Bounding><AABB minX=\"0\" minY=\"0\" minZ=\"0\" maxX=\"0.8\" maxY=\"0.96\" maxZ=\"1.6\"/>"
            "</Bounding><Collision><Box sX=\"0.38\" sY=\"0.46\" sZ=\"0.78\" tx=\"0.4\" ty=\"0.48\" "
            "tz=\"0.8\"/></Collision><Connectivity>"
            "<Simple2DField type=\"3\" width=\"2\" height=\"4\" ty=\"0.96\"/>"
            "<Simple2DField type=\"12\" width=\"2\" height=\"4\" ax=\"1\" ay=\"0\" az=\"0\" angle=\"180\" "
            "tz=\"1.6\"/></Connectivity>"
            "<PhysicsAttributes inertiaTensor=\"1,0,0,0,1,0,0,0,1\" centerOfMass=\"0,0.48,0\" mass=\"1\"/>"
            "</VAROPrimitive>";
        Fuzz::Check(folder.WriteFile("Primitives/1.xml", brick.data(), brick.size()),
                    "the library file is written");
        database = new BrickDatabase(folder.Get());
        Fuzz::Check(database->Load(true, false), "the library loads");
        physics = InterfacePointer<BaseBrickPhysics>::Adopt(BulletBrickPhysics::GetInstance());
        creator = new BrickConnect(physics.Get(), database.Get());
    }

    Fuzz::FuzzMemoryFolder folder;
    RefPointer<BrickDatabase> database;
    InterfacePointer<BaseBrickPhysics> physics;
    RefPointer<BrickConnect> creator;
};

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
    static PlaybackLibrary library;
    RefPointer<StorageScene2> stored = Make<StorageScene2>();
    RefPointer<ModelLoaderQBZML5> loader = Make<ModelLoaderQBZML5>(library.database.Get());
    // A model whose instruction the reader refused opens without it: nothing to play.
    if (!loader->Read(AString(reinterpret_cast<const char*>(data), static_cast<u32>(size)), *stored, 0) ||
        stored->buildingInstructions.IsEmpty())
        return;
    // Large models only slow the search down without reaching new code.
    if (stored->bricks.GetSize() > 32)
        return;

    RefPointer<Scene> scene(library.creator->CreateSceneWithPhysics(nullptr));
    StorageToSceneMaps maps;
    Scene::StoredBrickList unplaceable;
    Scene::StoredBrickList missing;
    PlaybackLoadCallback callback;
    if (!scene->LoadFromStorageScene(*stored, maps, unplaceable, missing, library.database.Get(), &callback,
                                     nullptr))
    {
        scene->Clear();
        return;
    }
    RefPointer<BIStorage> storage = Make<BIStorage>();
    if (storage->Load(stored->buildingInstructions[0], maps.bones, scene.Get()))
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
