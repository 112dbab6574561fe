#pragma once

#include "Base/BasicMap.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/Types.h"

namespace VARO {

class Operation;
class OperationEngine;

// A queue's operations by their serial, which is their order of addition.
using QueueOperations = BasicMap<u64, RefPointer<Operation>>;

// Runs operations on worker threads. The queue holds a counted reference to
// each operation until it has finished or has been dropped after a cancel.
class OperationQueue : public virtual Object
{
public:
    // On the process's engine (see OperationEngine::GetDefault).
    OperationQueue();
    explicit OperationQueue(OperationEngine& runningEngine);
    // The manager engine waits for the operations; the platform engine lets
    // them run on without the queue.
    ~OperationQueue() override;
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void AddOperation(Operation* operation);
    // Returns when no operation of this queue is left; meanwhile the calling
    // thread runs ready operations of this queue itself.
    void WaitUntilAllOperationsAreFinished();
    void CancelAllOperations();

    u32 GetOperationCount() const;
    OperationEngine& GetEngine() const { return engine; }

private:
    friend class OperationEngine;

    OperationEngine& engine;
    // Added and neither finished nor dropped, in order of addition; guarded
    // by the scheduling mutex.
    QueueOperations operations;
};

} // namespace VARO
