#pragma once

#include "Base/Object.h"
#include "Base/Types.h"
#include "Connectivity/ModelLoadCounts.h"

#include <memory>

namespace VARO {

class ModelLoaderProgressBarThread;
class StorageScene2;

// How the building view and the click-and-stick tool run a model load: each load gets a
// new model-loading thread, which the main thread polls. Every question is answered (false
// or 0) also before the first load.
class ModelLoaderHandler : public virtual Object
{
public:
    ModelLoaderHandler();
    ~ModelLoaderHandler() override;

    // Creates and starts the thread for a new load; the scene stays inside an open
    // update until OnLoadFinished.
    virtual void OnLoadStarted(StorageScene2* stored) = 0;
    // Reads the results after the thread has ended.
    virtual void OnLoadFinished() = 0;
    // Asks the current thread to stop.
    virtual void AbortLoad();

    bool IsLoadAborted() const;
    bool IsLoading() const;
    // The progress out of 100.
    u32 GetLoadState() const;
    bool HasLoadedModel() const;
    u32 GetMissingBrickCount() const;
    u32 GetUnplaceableBrickCount() const;
    // What the file's reader and the load left out of the model or changed in it, for the
    // load's report.
    ModelLoadCounts GetLoadCounts() const;

protected:
    // The thread of the new load, replacing the previous one once that has ended; call it
    // before touching the scene of the new load.
    ModelLoaderProgressBarThread& CreateLoadThread();
    ModelLoaderProgressBarThread* GetLoadThread() const { return loadThread.get(); }

private:
    void DeleteLoadThread();

    std::unique_ptr<ModelLoaderProgressBarThread> loadThread;
};

} // namespace VARO
