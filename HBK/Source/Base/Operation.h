#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "Base/Types.h"

#include <atomic>

namespace VARO {

class OperationEngine;
class OperationQueue;

// A unit of background work, run once on a worker of an OperationQueue.
// It starts only after every dependency has finished, been dropped after a
// cancel, or been destroyed. An operation cancelled before it starts is
// dropped without running; a running one is not interrupted (Run may poll
// IsCancelled).
class Operation : public virtual Object
{
public:
    Operation() = default;
    ~Operation() override;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // The work. The result is the operation's own business; throwing marks
    // the operation failed.
    virtual bool Run() = 0;

    // No duplicate or cycle test is made. A dependency that already finished
    // or was dropped is satisfied at once.
    void AddDependency(Operation* other);
    void Cancel();
    bool IsCancelled() const { return cancelled.load(std::memory_order_acquire); }

    // Among ready operations of the platform engine, higher priorities start
    // first; it only orders, and the manager engine keeps order of addition.
    void SetPriority(s32 priority);
    s32 GetPriority() const;

    bool IsExecuting() const;
    bool IsFinished() const;
    // Run ended with an exception.
    bool HasFailed() const { return failed.load(std::memory_order_acquire); }
    // A dependency's Run ended with an exception; this one still runs and
    // may decide what that means for it.
    bool HasFailedDependency() const { return dependencyFailed.load(std::memory_order_acquire); }

private:
    friend class OperationEngine;

    // Everything below except the atomics is guarded by the scheduling mutex.
    OperationQueue* queue = nullptr;
    OperationEngine* engine = nullptr;
    BasicArray<Operation*> dependencies;
    BasicArray<Operation*> dependents;
    std::atomic<bool> cancelled{false};
    bool executing = false;
    bool finished = false;
    bool dropped = false;
    std::atomic<bool> failed{false};
    std::atomic<bool> dependencyFailed{false};
    s32 priority = 0;
    // Order of addition across all queues; set when added.
    u64 serial = 0;
};

} // namespace VARO
