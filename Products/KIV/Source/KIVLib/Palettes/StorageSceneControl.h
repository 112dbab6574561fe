#pragma once

#include "Base/OperationQueue.h"
#include "Base/RefPointer.h"
#include "Base/UpdateObserver.h"
#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "KIVLib/Palettes/LoadStorageSceneOperation.h"
#include "KIVLib/Palettes/ModelControl.h"
#include "Storage/Path.h"

namespace VARO {

// The picture of a model stored in a file. The file is read on a worker when the picture
// is first drawn, the loading placeholder showing meanwhile; the model reaches the control
// on the main thread, which never waits for the worker. The model's stored camera gives
// the view angles.
class StorageSceneControl : public ModelControl
{
public:
    // The four-character marker of a background load in progress.
    static constexpr u32 kLoadingMarker = 0x6C6F6164; // 'load'

    StorageSceneControl(ControlManager* controlManager, BrickConnectSceneManager* pictureSceneManager);
    ~StorageSceneControl() override;
    StorageSceneControl(const StorageSceneControl&) = delete;
    StorageSceneControl& operator=(const StorageSceneControl&) = delete;

    // Shows the control and forgets the model and a running load; the file is read when
    // the control is next drawn.
    bool SetFilePath(const Path& path);
    // Shows the given model, which no file backs.
    bool SetStorageScene(StorageScene2* model);
    // The model, read at once when no load has given it yet; null when it cannot be read.
    StorageScene2* GetStorageScene();
    const Path& GetFilePath() const { return filePath; }
    bool IsLoading() const { return loadOperation.Get() != nullptr; }

    void RequestGeometry() override;
    bool OnGeometryLoaded() override;

private:
    class LoadOperation;

    void StartLoad();
    void DropLoad();
    // Takes a finished load's result on the main thread.
    void TakeResult(LoadStorageSceneOperation& operation);
    void TakeCameraAngles();

    RefPointer<BrickDatabase> database;
    RefPointer<StorageScene2> scene;
    Path filePath;
    RefPointer<LoadOperation> loadOperation;
    RefPointer<OperationQueue> queue;
};

} // namespace VARO
