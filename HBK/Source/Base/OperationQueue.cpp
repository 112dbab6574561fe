/*
 * Forwards each queue request to the engine bound at construction, which does all the scheduling.
 * The queue itself holds only the map of its operations and reads its size under the engine's
 * scheduling mutex.
 */
#include "Base/OperationQueue.h"

#include "Base/Operation.h"
#include "Base/OperationEngine.h"

namespace VARO {

OperationQueue::OperationQueue() : OperationQueue(OperationEngine::GetDefault()) {}

OperationQueue::OperationQueue(OperationEngine& runningEngine) : engine(runningEngine)
{
    engine.OnQueueCreated(*this);
}

OperationQueue::~OperationQueue()
{
    engine.OnQueueDestroyed(*this);
}

void OperationQueue::AddOperation(Operation* operation)
{
    // A null operation is ignored here and never reaches the engine.
    if (operation != nullptr)
        engine.AddOperation(*this, operation);
}

void OperationQueue::WaitUntilAllOperationsAreFinished()
{
    engine.WaitUntilAllOperationsAreFinished(*this);
}

void OperationQueue::CancelAllOperations()
{
    engine.CancelAllOperations(*this);
}

u32 OperationQueue::GetOperationCount() const
{
    OperationEngine::Lock lock(OperationEngine::GetSchedulingMutex());
    return operations.GetSize();
}

} // namespace VARO
