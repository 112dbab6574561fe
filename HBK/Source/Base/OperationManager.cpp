/*
 * Runs queued operations on two shared workers and on any thread that waits for a queue.
 * AddOperation enters an operation in both its queue and `pending`, then wakes everyone; workers
 * scan `pending`, a waiter scans its own queue. Whoever takes an operation first removes it from
 * `pending` under the scheduling mutex, so it starts only once. Locks nest one way, the scheduling
 * mutex outside and workersMutex and the wake mutexes inside, so nothing may take the scheduling
 * mutex while holding one of those.
 */
#include "Base/OperationManager.h"

#include "Base/Operation.h"
#include "Base/OperationQueue.h"
#include "Base/TraceHook.h"

#include <chrono>
#include <thread>

namespace VARO {

namespace {

constexpr u32 kWorkerCount = 2;
constexpr std::chrono::milliseconds kWaitReportInterval{1001};

std::atomic<OperationManager*> createdManager{nullptr};

} // namespace

OperationManager& OperationManager::Get()
{
    static OperationManager manager;
    return manager;
}

void OperationManager::WakeIfCreated()
{
    if (OperationManager* manager = createdManager.load(std::memory_order_acquire))
        manager->WakeAll();
}

OperationManager::OperationManager() : trace(TraceHook::Get())
{
    createdManager.store(this, std::memory_order_release);
}

OperationManager::~OperationManager()
{
    // Cleared first, so that later WakeIfCreated calls pass this manager by while it is taken
    // apart.
    createdManager.store(nullptr, std::memory_order_release);
    shuttingDown.store(true, std::memory_order_release);
    BasicArray<OperationThread*> stopping;
    {
        std::lock_guard<std::mutex> lock(workersMutex);
        // The list is emptied under its mutex, so a WakeAll from an operation still running cannot
        // reach a worker deleted below.
        stopping = std::move(workers);
        workers.Clear();
    }
    for (OperationThread* worker : stopping)
    {
        // A worker busy in Run keeps us here until it returns.
        while (worker->IsRunning())
        {
            // A worker looks at shuttingDown when WaitForWake returns, so an idle one has to be
            // woken to notice it.
            worker->Wake();
            std::this_thread::sleep_for(std::chrono::microseconds(1));
        }
        delete worker;
    }
    Lock schedulingLock(GetSchedulingMutex());
    pending.Clear();
}

void OperationManager::StartThreads()
{
    std::lock_guard<std::mutex> lock(workersMutex);
    // Test and creation share one lock, so queues created at the same time start a single pair of
    // workers.
    if (!workers.IsEmpty())
        return;
    for (u32 i = 0; i < kWorkerCount; ++i)
    {
        auto* worker = new OperationThread(*this);
        workers.Append(worker);
        // A worker that cannot start leaves its work to the other one and to
        // waiting threads.
        worker->Start(0);
    }
}

u32 OperationManager::GetWorkerCount()
{
    std::lock_guard<std::mutex> lock(workersMutex);
    return workers.GetSize();
}

void OperationManager::OnQueueCreated(OperationQueue& /*queue*/)
{
    StartThreads();
}

void OperationManager::OnQueueDestroyed(OperationQueue& queue)
{
    WaitUntilAllOperationsAreFinished(queue);
    Lock lock(GetSchedulingMutex());
    ForgetQueue(queue);
}

void OperationManager::AddOperation(OperationQueue& queue, Operation* operation)
{
    {
        Lock lock(GetSchedulingMutex());
        AttachToQueue(queue, operation, this);
        // This reference is separate from the queue's, so the operation stays alive for the
        // workers even if the queue forgets it.
        pending.Append(RefPointer<Operation>(operation));
    }
    WakeAllEngines();
}

void OperationManager::WakeAll()
{
    {
        std::lock_guard<std::mutex> lock(workersMutex);
        for (OperationThread* worker : workers)
            worker->Wake();
    }
    WakeWaiters();
}

void OperationManager::OnReady(Operation& /*operation*/)
{
    WakeAll();
}

// Operation::Cancel and CancelAllOperations wake all engines themselves after unlocking, and the
// scans then drop what was cancelled.
void OperationManager::OnCancelled(Operation& /*operation*/) {}

void OperationManager::WakeWaiters()
{
    std::lock_guard<std::mutex> lock(wakeMutex);
    ++wakeUps;
    wakeCondition.notify_all();
}

void OperationManager::RemovePending(Operation* operation)
{
    const RefPointer<Operation> hold(operation);
    pending.Remove(hold);
}

void OperationManager::WorkerLoop(OperationThread& worker)
{
    for (;;)
    {
        worker.WaitForWake();
        if (shuttingDown.load(std::memory_order_acquire))
            return;
        Lock lock(GetSchedulingMutex());
        bool changed = false;
        RunReadyPendingOperations(lock, changed);
        Unlock(lock, changed);
    }
}

void OperationManager::RunReadyPendingOperations(Lock& lock, bool& changed)
{
    bool scanAgain = true;
    while (scanAgain && !pending.IsEmpty() && !shuttingDown.load(std::memory_order_acquire))
    {
        scanAgain = false;
        // The index moves only past waiting operations, as erasing shifts the next one into place.
        // With A waiting for B in the order A, B, C, a lone worker skips A, runs B, starts again
        // at the front, and so runs A before C.
        for (u32 i = 0; i < pending.GetSize();)
        {
            Operation* operation = pending[i].Get();
            if (IsCancelled(operation))
            {
                const RefPointer<Operation> hold(operation);
                pending.Erase(i);
                Drop(operation);
                changed = true;
                scanAgain = true;
                continue;
            }
            if (!IsReady(operation))
            {
                ++i;
                continue;
            }
            const RefPointer<Operation> running(operation);
            pending.Erase(i);
            RunOperation(running, lock, changed);
            // Look again from the front: the run may have readied others.
            scanAgain = true;
            break;
        }
    }
}

void OperationManager::WaitUntilAllOperationsAreFinished(OperationQueue& queue)
{
    Lock lock(GetSchedulingMutex());
    bool changed = false;
    QueueOperations& operations = GetOperations(queue);
    for (;;)
    {
        // Read before the scan, so a wake-up arriving during or after it is not lost: if 7 was
        // seen and the count is 8 by the time of Wait, the wait ends at once.
        const u64 seenWakeUps = GetWakeUpCount();
        bool progressed = false;
        for (auto entry = operations.begin(); entry != operations.end();)
        {
            Operation* operation = entry->second.Get();
            // A running operation has to end on its own thread. A cancelled one is taken even with
            // open dependencies, since it is dropped and not run.
            if (IsExecuting(operation) || (!IsCancelled(operation) && !IsReady(operation)))
            {
                ++entry;
                continue;
            }
            const RefPointer<Operation> hold(operation);
            // Taken out of `pending` before the lock is given up, or a worker could start it as
            // well.
            RemovePending(operation);
            progressed = true;
            if (IsCancelled(operation))
            {
                // Dropping removes this entry only.
                ++entry;
                Drop(operation);
                changed = true;
                continue;
            }
            RunOperation(hold, lock, changed);
            // The mutex was free during the run and the queue may have changed, so the iterator is
            // stale and the scan starts over.
            break;
        }
        if (operations.IsEmpty())
            break;
        // Sleeps only after a pass that took nothing; any progress may have readied further
        // operations, which calls for another pass first.
        if (!progressed)
            Wait(lock, changed, seenWakeUps);
    }
    Unlock(lock, changed);
}

u64 OperationManager::GetWakeUpCount()
{
    std::lock_guard<std::mutex> lock(wakeMutex);
    return wakeUps;
}

void OperationManager::Wait(Lock& lock, bool& changed, u64 seenWakeUps)
{
    // If earlier drops left `changed` set, this wakes every engine, this one included. The count
    // then moves past seenWakeUps and the caller scans once more without sleeping.
    Unlock(lock, changed);
    {
        std::unique_lock<std::mutex> wakeLock(wakeMutex);
        const auto wokenSinceScan = [this, seenWakeUps] { return wakeUps != seenWakeUps; };
        while (!wakeCondition.wait_for(wakeLock, kWaitReportInterval, wokenSinceScan))
        {
            // Tracing happens unlocked so that WakeWaiters is not held up; the count is tested
            // again before the next sleep, so a wake-up in between still ends the wait.
            wakeLock.unlock();
            Trace(String("OperationManager::Wait locked."), true);
            wakeLock.lock();
        }
    }
    // Taken only after wakeMutex is released: OnReady calls WakeWaiters with the scheduling mutex
    // held, and the opposite order here could deadlock.
    lock.lock();
}

void OperationManager::OperationThread::Wake()
{
    std::lock_guard<std::mutex> lock(wakeMutex);
    // The flag remembers a wake-up that comes while the worker is busy, when no one is waiting on
    // the condition.
    wakeFlag = true;
    wakeCondition.notify_one();
}

void OperationManager::OperationThread::WaitForWake()
{
    std::unique_lock<std::mutex> lock(wakeMutex);
    if (!wakeFlag)
        wakeCondition.wait(lock);
    // Wake-ups do not add up: three during one run lead to a single further scan, which is enough
    // because it covers all of `pending`.
    wakeFlag = false;
}

bool OperationManager::OperationThread::Run()
{
    manager.WorkerLoop(*this);
    return true;
}

} // namespace VARO
