#pragma once

#include "Base/BasicArray.h"
#include "Base/OperationEngine.h"
#include "Base/RefPointer.h"
#include "Base/Thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace VARO {

class TraceHook;

// The engine of two process-wide worker threads that run the operations of
// all its queues in order of addition, skipping those that still wait for
// dependencies. A thread waiting for a queue runs that queue's ready
// operations itself.
class OperationManager : public OperationEngine
{
public:
    static OperationManager& Get();
    // Wakes the manager only if it was made.
    static void WakeIfCreated();

    ~OperationManager() override;

    void OnQueueCreated(OperationQueue& queue) override;
    void OnQueueDestroyed(OperationQueue& queue) override;
    void AddOperation(OperationQueue& queue, Operation* operation) override;
    void WaitUntilAllOperationsAreFinished(OperationQueue& queue) override;
    void WakeAll() override;

    // Starts the two workers when there are none; safe from any thread.
    void StartThreads();
    u32 GetWorkerCount();

protected:
    // The workers rescan on every wake-up, so a ready or cancelled operation
    // needs nothing more than one.
    void OnReady(Operation& operation) override;
    void OnCancelled(Operation& operation) override;

private:
    class OperationThread : public Thread
    {
    public:
        explicit OperationThread(OperationManager& owner) : manager(owner) {}
        void Wake();
        // Returns once woken (or spuriously).
        void WaitForWake();

    protected:
        bool Run() override;

    private:
        OperationManager& manager;
        std::condition_variable wakeCondition;
        std::mutex wakeMutex;
        bool wakeFlag = false;
    };

    OperationManager();

    void WorkerLoop(OperationThread& worker);
    // Runs pending operations until none is ready; with the lock held.
    void RunReadyPendingOperations(Lock& lock, bool& changed);
    void RemovePending(Operation* operation);
    void WakeWaiters();
    u64 GetWakeUpCount();
    // Unlocks, waits for a wake-up after the one counted at the scan (tracing
    // every 1.001 s without one), locks again.
    void Wait(Lock& lock, bool& changed, u64 seenWakeUps);

    // Several threads may wait for queues: they wait for the count of
    // wake-ups to move, which no single waiter can consume.
    std::condition_variable wakeCondition;
    std::mutex wakeMutex;
    u64 wakeUps = 0;
    // Every operation added and neither started nor dropped, in order of
    // addition; guarded by the scheduling mutex.
    BasicArray<RefPointer<Operation>> pending;
    std::atomic<bool> shuttingDown{false};
    std::mutex workersMutex;
    BasicArray<OperationThread*> workers;
    RefPointer<TraceHook> trace;
};

} // namespace VARO
