/*
 * Owns at most one load thread and answers questions about it, falling back to false, zero or
 * empty counts when there is none. Progress and the abort state can be asked during a load, but
 * results are withheld until the thread has stopped. A finished thread is kept, so its results
 * stay readable until the next load replaces it.
 */
#include "ModelIO/ModelLoaderHandler.h"

#include "ModelIO/ModelLoaderProgressBarThread.h"

namespace VARO {

ModelLoaderHandler::ModelLoaderHandler() = default;

ModelLoaderHandler::~ModelLoaderHandler()
{
    DeleteLoadThread();
}

void ModelLoaderHandler::AbortLoad()
{
    if (loadThread)
        loadThread->Abort();
}

bool ModelLoaderHandler::IsLoadAborted() const
{
    return loadThread && loadThread->IsAborted();
}

bool ModelLoaderHandler::IsLoading() const
{
    return loadThread && loadThread->IsRunning();
}

u32 ModelLoaderHandler::GetLoadState() const
{
    return loadThread ? loadThread->GetProgress() : 0;
}

bool ModelLoaderHandler::HasLoadedModel() const
{
    return loadThread && !loadThread->IsRunning() && loadThread->HasLoadedModel();
}

u32 ModelLoaderHandler::GetMissingBrickCount() const
{
    return loadThread && !loadThread->IsRunning() ? loadThread->GetMissingBrickCount() : 0;
}

u32 ModelLoaderHandler::GetUnplaceableBrickCount() const
{
    return loadThread && !loadThread->IsRunning() ? loadThread->GetUnplaceableBrickCount() : 0;
}

ModelLoadCounts ModelLoaderHandler::GetLoadCounts() const
{
    return loadThread && !loadThread->IsRunning() ? loadThread->GetLoadCounts() : ModelLoadCounts();
}

ModelLoaderProgressBarThread& ModelLoaderHandler::CreateLoadThread()
{
    // Waits for the previous load, so two loads never run at once.
    DeleteLoadThread();
    loadThread = std::make_unique<ModelLoaderProgressBarThread>();
    return *loadThread;
}

void ModelLoaderHandler::DeleteLoadThread()
{
    if (!loadThread)
        return;
    // Blocks without asking the thread to stop; calling AbortLoad beforehand requests that.
    loadThread->WaitUntilFinished();
    loadThread.reset();
}

} // namespace VARO
