/*
 * Keeps the scheduling state that engines share and carries an operation from its queue to its
 * end. AttachToQueue gives it a serial, a queue and an engine; it later leaves unrun through Drop,
 * or through RunOperation, which marks it executing, unlocks, runs it and marks it finished. Both
 * ways pass through Unlink, which notifies dependents that became ready, and RemoveFromQueue. The
 * helpers that change this state leave the locking to their callers.
 */
#include "Base/OperationEngine.h"

#include "Base/ErrorRoot.h"
#include "Base/Exception.h"
#include "Base/Operation.h"
#include "Base/OperationManager.h"
#include "Base/OperationQueue.h"
#include "Base/Platform.h"
#include "Base/PlatformOperationEngine.h"
#include "Base/Thread.h"
#include "Base/TraceHook.h"

#include <exception>
#include <optional>

namespace VARO {

namespace {

constexpr u16 kOperationFailedValue = 2;

void ReportFailedRun(const char* what)
{
    String description("Operation::Run ended with an exception: ");
    description += what;
    Trace(description, true);
    ReportError(MakeCoreErrorCode(kOperationFailedValue), description);
}

} // namespace

OperationEngine& OperationEngine::GetDefault()
{
    // Only the minor number is compared: 4 selects the manager, 5 and above the platform engine.
    if (Platform::Get().systemVersionMinor >= 5)
        return PlatformOperationEngine::Get();
    return OperationManager::Get();
}

std::recursive_mutex& OperationEngine::GetSchedulingMutex()
{
    // Never destroyed: operations may outlive every other static.
    static std::recursive_mutex* const mutex = new std::recursive_mutex();
    return *mutex;
}

void OperationEngine::WakeAllEngines()
{
    OperationManager::WakeIfCreated();
    PlatformOperationEngine::WakeIfCreated();
}

void OperationEngine::NotifyReady(Operation* operation)
{
    // Being pending implies a non-null engine, so the virtual call needs no test of its own;
    // operations never added or already running fall out here.
    if (IsPending(operation))
        operation->engine->OnReady(*operation);
}

void OperationEngine::NotifyCancelled(Operation* operation)
{
    if (IsPending(operation))
        operation->engine->OnCancelled(*operation);
}

void OperationEngine::CancelAllOperations(OperationQueue& queue)
{
    {
        Lock lock(GetSchedulingMutex());
        // Notifying may drop an operation from the queue: work on a copy.
        BasicArray<RefPointer<Operation>> operations;
        for (auto& entry : queue.operations)
            operations.Append(entry.second);
        for (RefPointer<Operation>& operation : operations)
        {
            // Running operations get the flag too, so that Run can poll it; NotifyCancelled then
            // passes them by because they are no longer pending.
            operation->cancelled.store(true, std::memory_order_release);
            NotifyCancelled(operation.Get());
        }
    }
    WakeAllEngines();
}

void OperationEngine::AttachToQueue(OperationQueue& queue, Operation* operation, OperationEngine* engine)
{
    // One counter for all queues, relying on the caller's lock. The first operation gets 1, and
    // the serial is also the key under which RemoveFromQueue later erases the entry.
    static u64 lastSerial = 0;
    operation->serial = ++lastSerial;
    operation->queue = &queue;
    operation->engine = engine;
    queue.operations.Insert(operation->serial, RefPointer<Operation>(operation));
}

QueueOperations& OperationEngine::GetOperations(OperationQueue& queue)
{
    return queue.operations;
}

const QueueOperations& OperationEngine::GetOperations(const OperationQueue& queue)
{
    return queue.operations;
}

OperationQueue* OperationEngine::GetQueue(const Operation* operation)
{
    return operation->queue;
}

bool OperationEngine::IsReady(const Operation* operation)
{
    return operation->dependencies.IsEmpty();
}

bool OperationEngine::IsCancelled(const Operation* operation)
{
    return operation->IsCancelled();
}

bool OperationEngine::IsExecuting(const Operation* operation)
{
    return operation->executing;
}

bool OperationEngine::IsPending(const Operation* operation)
{
    return operation->engine != nullptr && !operation->executing && !operation->finished &&
           !operation->dropped;
}

s32 OperationEngine::GetPriority(const Operation* operation)
{
    return operation->priority;
}

u64 OperationEngine::GetSerial(const Operation* operation)
{
    return operation->serial;
}

void OperationEngine::Unlink(Operation* operation)
{
    // A dropped operation never ran, so this is false for it and its dependents are not told of a
    // failure.
    const bool failed = operation->HasFailed();
    for (Operation* dependent : operation->dependents)
    {
        dependent->dependencies.Remove(operation);
        if (failed)
            dependent->dependencyFailed.store(true, std::memory_order_release);
        // Only the last dependency to go gives notice: with A and B awaited, the end of A leaves
        // one entry and stays silent, and the end of B notifies.
        if (dependent->dependencies.IsEmpty())
            NotifyReady(dependent);
    }
    operation->dependents.Clear();
}

void OperationEngine::RemoveFromQueue(Operation* operation)
{
    OperationQueue* queue = operation->queue;
    if (queue == nullptr)
        return;
    // The queue's reference may be the last one.
    const RefPointer<Operation> hold(operation);
    operation->queue = nullptr;
    queue->operations.Erase(operation->serial);
}

void OperationEngine::ForgetQueue(OperationQueue& queue)
{
    // Operations may be referenced elsewhere and outlive the queue; with a null queue,
    // RemoveFromQueue returns early instead of touching it.
    for (auto& entry : queue.operations)
        entry.second->queue = nullptr;
    queue.operations.Clear();
}

void OperationEngine::Drop(Operation* operation)
{
    const RefPointer<Operation> hold(operation);
    // Set before the links go: from here on the operation is not pending, and AddDependency treats
    // it as satisfied.
    operation->dropped = true;
    Unlink(operation);
    RemoveFromQueue(operation);
}

void OperationEngine::MarkExecuting(Operation* operation)
{
    operation->executing = true;
}

void OperationEngine::MarkFinished(Operation* operation, bool succeeded)
{
    operation->executing = false;
    operation->finished = true;
    // Stored before Unlink, which reads it to mark the dependents.
    operation->failed.store(!succeeded, std::memory_order_release);
    Unlink(operation);
    RemoveFromQueue(operation);
}

void OperationEngine::RunOperation(const RefPointer<Operation>& operation, Lock& lock, bool& changed)
{
    // Marked while still locked, so no other thread can start or drop the operation once the mutex
    // is free.
    MarkExecuting(operation.Get());
    Unlock(lock, changed);
    const bool succeeded = InvokeRun(*operation);
    lock.lock();
    MarkFinished(operation.Get(), succeeded);
    // The end of a run may have readied work elsewhere or emptied a queue someone waits for; the
    // next Unlock spreads the news.
    changed = true;
}

void OperationEngine::Unlock(Lock& lock, bool& changed)
{
    lock.unlock();
    // Waking follows the unlock, so woken threads do not run straight into the held mutex, and
    // clearing the flag makes one batch of changes wake the engines once.
    if (changed)
    {
        changed = false;
        WakeAllEngines();
    }
}

bool OperationEngine::InvokeRun(Operation& operation)
{
    // A thread without a Thread object gets one for the run, so the work has
    // an error root.
    std::optional<Thread> temporary;
    if (Thread::GetCurrent() == nullptr)
        temporary.emplace().Attach();
    try
    {
        // The returned bool is ignored: a Run that returns false still counts as succeeded, and
        // only an exception marks failure.
        operation.Run();
        return true;
    }
    catch (const std::exception& exception)
    {
        ReportFailedRun(exception.what());
    }
    catch (Exception* exception)
    {
        // This type is thrown by pointer, which may be null, hence the fallback text.
        ReportFailedRun(exception != nullptr ? exception->What() : "VARO::Exception");
    }
    catch (...)
    {
        ReportFailedRun("unknown exception");
    }
    return false;
}

} // namespace VARO
