#pragma once

#include "Base/BasicArray.h"
#include "Base/OperationEngine.h"
#include "Base/RefPointer.h"

#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

namespace VARO {

class TraceHook;

// The system operation queue of our platform layer: a pool of workers sized
// to the machine serves every queue of this engine. Ready operations start by
// priority, then in order of addition. A thread waiting for a queue runs that
// queue's ready operations itself. A queue destroyed before its operations
// ran leaves them to the pool.
class PlatformOperationEngine : public OperationEngine
{
public:
    static PlatformOperationEngine& Get();
    static void WakeIfCreated();

    ~PlatformOperationEngine() override;

    void OnQueueCreated(OperationQueue& queue) override;
    void OnQueueDestroyed(OperationQueue& queue) override;
    void AddOperation(OperationQueue& queue, Operation* operation) override;
    void WaitUntilAllOperationsAreFinished(OperationQueue& queue) override;
    void WakeAll() override;

    u32 GetWorkerCount();

private:
    PlatformOperationEngine();

    // With the lock held.
    void StartWorkersIfNeeded();
    void DropCancelledPending();
    // The index in `pending` of the ready operation to run next, or npos;
    // with a queue, only that queue's operations count.
    u32 FindNextReady(const OperationQueue* queue) const;
    void WorkerLoop();

    std::condition_variable_any wakeCondition;
    BasicArray<RefPointer<Operation>> pending;
    std::vector<std::thread> workers;
    bool shuttingDown = false;
    RefPointer<TraceHook> trace;
};

} // namespace VARO
