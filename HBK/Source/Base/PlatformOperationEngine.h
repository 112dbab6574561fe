#pragma once

#include "Base/OperationEngine.h"
#include "Base/RefPointer.h"

#include <atomic>
#include <condition_variable>
#include <thread>
#include <unordered_map>
#include <vector>

namespace VARO {

class TraceHook;

// The system operation queue of our platform layer: a pool of workers sized
// to the machine serves every queue of this engine. Ready operations start by
// priority, then in order of addition. A thread waiting for a queue runs that
// queue's ready operations itself. A queue destroyed before its operations
// ran leaves them to the pool.
//
// Scheduling costs O(log n) per operation: an operation enters the ready
// heap when its last dependency goes, and only the threads that can use it
// are woken.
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

protected:
    void OnReady(Operation& operation) override;
    void OnCancelled(Operation& operation) override;

private:
    // Ready operations, highest priority first, then in order of addition.
    // An entry goes stale when its operation starts, is dropped, waits for a
    // new dependency or changes its priority; stale entries are skipped when
    // taken, so nothing has to be searched for.
    class ReadyHeap
    {
    public:
        void Add(Operation& operation, s32 priority, u64 serial);
        // The first entry that is still valid, or null.
        RefPointer<Operation> TakeFirst();
        void Clear() { entries.clear(); }

    private:
        struct Entry
        {
            s32 priority;
            u64 serial;
            RefPointer<Operation> operation;
        };
        static bool StartsLater(const Entry& first, const Entry& second);

        std::vector<Entry> entries;
    };

    // The threads waiting for one queue share a heap of its ready operations.
    struct QueueWaiters
    {
        u32 count = 0;
        ReadyHeap ready;
    };

    PlatformOperationEngine();

    // With the lock held.
    void StartWorkersIfNeeded();
    void DropCancelled();
    RefPointer<Operation> TakeNextReady(ReadyHeap& heap);
    void RunTaken(const RefPointer<Operation>& operation, Lock& lock);
    void WakeWaitersIfEmptied(OperationQueue* queue);
    QueueWaiters& StartWaiting(OperationQueue& queue);
    void StopWaiting(OperationQueue& queue);
    void WorkerLoop();

    std::condition_variable_any workAvailable;
    std::condition_variable_any waiterWake;
    u32 idleWorkers = 0;
    // Every operation added and neither started nor dropped.
    std::unordered_map<Operation*, RefPointer<Operation>> pending;
    ReadyHeap ready;
    // Cancelled before they started; dropped by the next thread to look.
    std::vector<RefPointer<Operation>> cancelled;
    std::unordered_map<const OperationQueue*, QueueWaiters> waiters;
    std::vector<std::thread> workers;
    bool shuttingDown = false;
    RefPointer<TraceHook> trace;
};

} // namespace VARO
