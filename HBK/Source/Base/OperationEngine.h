#pragma once

#include "Base/BasicArray.h"
#include "Base/OperationQueue.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

#include <mutex>

namespace VARO {

class Operation;

// Runs the operations of queues. Two engines exist: the OperationManager with
// its two shared workers, and the PlatformOperationEngine with a pool sized
// to the machine. All scheduling state of every operation and queue is
// guarded by one process-wide recursive mutex, so dependencies may cross
// queues and engines. Run is always called without it.
class OperationEngine
{
public:
    using Lock = std::unique_lock<std::recursive_mutex>;

    // The platform engine on systems from 10.5 on (always, here), else the
    // manager engine.
    static OperationEngine& GetDefault();
    static std::recursive_mutex& GetSchedulingMutex();
    // Wakes every engine that exists, so that each rescans.
    static void WakeAllEngines();

    // With the lock held: tell the engine of a pending operation that it is
    // ready to start (or that its priority changed), or that it was
    // cancelled before it started. Operations not pending are left alone.
    static void NotifyReady(Operation* operation);
    static void NotifyCancelled(Operation* operation);

    virtual ~OperationEngine() = default;

    virtual void OnQueueCreated(OperationQueue& queue) = 0;
    virtual void OnQueueDestroyed(OperationQueue& queue) = 0;
    virtual void AddOperation(OperationQueue& queue, Operation* operation) = 0;
    virtual void WaitUntilAllOperationsAreFinished(OperationQueue& queue) = 0;
    void CancelAllOperations(OperationQueue& queue);
    virtual void WakeAll() = 0;

protected:
    // With the lock held.
    virtual void OnReady(Operation& operation) = 0;
    virtual void OnCancelled(Operation& operation) = 0;

    static void AttachToQueue(OperationQueue& queue, Operation* operation, OperationEngine* engine);
    static QueueOperations& GetOperations(OperationQueue& queue);
    static const QueueOperations& GetOperations(const OperationQueue& queue);
    static OperationQueue* GetQueue(const Operation* operation);
    static bool IsReady(const Operation* operation);
    static bool IsCancelled(const Operation* operation);
    static bool IsExecuting(const Operation* operation);
    // Added to an engine, neither started nor dropped.
    static bool IsPending(const Operation* operation);
    static s32 GetPriority(const Operation* operation);
    static u64 GetSerial(const Operation* operation);
    // Releases the dependents from waiting for a finished or dropped operation.
    static void Unlink(Operation* operation);
    static void RemoveFromQueue(Operation* operation);
    static void ForgetQueue(OperationQueue& queue);
    // A cancelled operation leaves without running.
    static void Drop(Operation* operation);
    static void MarkExecuting(Operation* operation);
    // Records the end of Run, releases the dependents and leaves the queue;
    // `operation` may be the last reference, so the caller holds one.
    static void MarkFinished(Operation* operation, bool succeeded);

    // Runs an operation that left the pending lists: unlocks (waking all when
    // `changed`), runs it, locks again and unlinks it. `operation` may be the
    // last reference, so it is dropped under the lock by the caller.
    void RunOperation(const RefPointer<Operation>& operation, Lock& lock, bool& changed);
    // Unlocks; when `changed` is set, clears it and wakes all engines.
    void Unlock(Lock& lock, bool& changed);

    // False when Run threw; the failure is reported and traced.
    static bool InvokeRun(Operation& operation);
};

} // namespace VARO
