#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/ModelLoadCounts.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneLoadCallback.h"
#include "Connectivity/StorageScene2.h"
#include "Connectivity/StorageToSceneMaps.h"
#include "ModelIO/LazyLoadData.h"
#include "ModelIO/ProgressBarThread.h"

namespace VARO {

class BrickDatabase;
class ModelLoadServices;
class Part;

// Builds a scene from a stored model tree on a thread of its own while the main thread
// shows the progress. One object serves one load; its owner waits for the thread to end
// before it reads the results or deletes it.
class ModelLoaderProgressBarThread : public ProgressBarThread, public Scene::LoadCallback
{
public:
    ModelLoaderProgressBarThread() = default;
    ~ModelLoaderProgressBarThread() override;

    // Keeps the job and starts the thread; false when it could not start. Services and
    // flexibleParts may be null. Once per object, on the main thread.
    bool StartLoad(Scene* scene, StorageScene2* stored, ModelLoadServices* services,
                   BasicArray<RefPointer<Part>>* flexibleParts);

    // Read only after the thread has ended.
    bool HasLoadedModel() const { return GetRunResult(); }
    // The read's counts of the stored tree, with the bricks this load could not make.
    const ModelLoadCounts& GetLoadCounts() const { return loadCounts; }
    u32 GetMissingBrickCount() const { return loadCounts.missingBricks; }
    u32 GetUnplaceableBrickCount() const { return loadCounts.unplaceableBricks; }
    const StorageToSceneMaps& GetMaps() const { return maps; }
    const LazyLoadData& GetLazyLoadData() const { return lazyLoadData; }

    // The load's callbacks, on the loading thread.
    bool OnBrickLoaded(const StorageScene2::Brick& stored, Brick& created);
    bool OnBrickCreated(const StorageScene2::Brick* stored, Brick* created) override;
    bool OnProgress(u32 percent) override;

protected:
    void OnThreadStart() override;
    bool Run() override;
    void OnThreadEnd() override;

private:
    void TraceStatistics();

    Scene* scene = nullptr;
    RefPointer<StorageScene2> storedTree;
    ModelLoadServices* services = nullptr;
    BasicArray<RefPointer<Part>>* flexibleParts = nullptr;
    BrickDatabase* brickDatabase = nullptr;
    // The physics creator told of the thread's start and end.
    BaseBrickPhysics* physics = nullptr;
    ModelLoadCounts loadCounts;
    StorageToSceneMaps maps;
    Scene::StoredBrickList unplaceableBricks;
    Scene::StoredBrickList missingBricks;
    LazyLoadData lazyLoadData;
};

} // namespace VARO
