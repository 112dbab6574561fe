#include "Base/PlatformOperationEngine.h"

#include "Base/Operation.h"
#include "Base/OperationQueue.h"
#include "Base/TraceHook.h"

#include <algorithm>

namespace VARO {

namespace {

std::atomic<PlatformOperationEngine*> createdEngine{nullptr};

u32 GetPoolSize()
{
    return std::max(2u, std::thread::hardware_concurrency());
}

} // namespace

PlatformOperationEngine& PlatformOperationEngine::Get()
{
    static PlatformOperationEngine engine;
    return engine;
}

void PlatformOperationEngine::WakeIfCreated()
{
    if (PlatformOperationEngine* engine = createdEngine.load(std::memory_order_acquire))
        engine->WakeAll();
}

PlatformOperationEngine::PlatformOperationEngine() : trace(TraceHook::Get())
{
    createdEngine.store(this, std::memory_order_release);
}

PlatformOperationEngine::~PlatformOperationEngine()
{
    createdEngine.store(nullptr, std::memory_order_release);
    {
        Lock lock(GetSchedulingMutex());
        shuttingDown = true;
    }
    wakeCondition.notify_all();
    // Workers finish the operation they run; the rest is released unrun.
    for (std::thread& worker : workers)
        worker.join();
    Lock lock(GetSchedulingMutex());
    pending.Clear();
}

void PlatformOperationEngine::OnQueueCreated(OperationQueue& /*queue*/)
{
}

void PlatformOperationEngine::OnQueueDestroyed(OperationQueue& queue)
{
    Lock lock(GetSchedulingMutex());
    ForgetQueue(queue);
}

void PlatformOperationEngine::AddOperation(OperationQueue& queue, Operation* operation)
{
    {
        Lock lock(GetSchedulingMutex());
        StartWorkersIfNeeded();
        AttachToQueue(queue, operation, this);
        pending.Append(RefPointer<Operation>(operation));
    }
    WakeAllEngines();
}

void PlatformOperationEngine::WakeAll()
{
    // Taking the lock orders the wake-up after a waiter's last scan.
    {
        Lock lock(GetSchedulingMutex());
    }
    wakeCondition.notify_all();
}

u32 PlatformOperationEngine::GetWorkerCount()
{
    Lock lock(GetSchedulingMutex());
    return static_cast<u32>(workers.size());
}

void PlatformOperationEngine::StartWorkersIfNeeded()
{
    if (!workers.empty() || shuttingDown)
        return;
    const u32 count = GetPoolSize();
    for (u32 i = 0; i < count; ++i)
        workers.emplace_back([this] { WorkerLoop(); });
}

void PlatformOperationEngine::DropCancelledPending()
{
    for (u32 i = 0; i < pending.GetSize();)
    {
        Operation* operation = pending[i].Get();
        if (!IsCancelled(operation))
        {
            ++i;
            continue;
        }
        const RefPointer<Operation> hold(operation);
        pending.Erase(i);
        Drop(operation);
    }
}

u32 PlatformOperationEngine::FindNextReady(const OperationQueue* queue) const
{
    u32 best = BasicArray<RefPointer<Operation>>::npos;
    for (u32 i = 0; i < pending.GetSize(); ++i)
    {
        const Operation* operation = pending[i].Get();
        if (!IsReady(operation))
            continue;
        if (queue != nullptr && !GetOperations(*queue).Contains(pending[i]))
            continue;
        if (best == BasicArray<RefPointer<Operation>>::npos || GetPriority(operation) > GetPriority(pending[best].Get()))
            best = i;
    }
    return best;
}

void PlatformOperationEngine::WorkerLoop()
{
    Lock lock(GetSchedulingMutex());
    bool changed = false;
    while (!shuttingDown)
    {
        DropCancelledPending();
        const u32 next = FindNextReady(nullptr);
        if (next == BasicArray<RefPointer<Operation>>::npos)
        {
            if (changed)
            {
                Unlock(lock, changed);
                lock.lock();
                continue;
            }
            wakeCondition.wait(lock);
            continue;
        }
        const RefPointer<Operation> running = pending[next];
        pending.Erase(next);
        RunOperation(running, lock, changed);
    }
}

void PlatformOperationEngine::WaitUntilAllOperationsAreFinished(OperationQueue& queue)
{
    Lock lock(GetSchedulingMutex());
    bool changed = false;
    const BasicArray<RefPointer<Operation>>& operations = GetOperations(queue);
    while (!operations.IsEmpty())
    {
        DropCancelledPending();
        const u32 next = FindNextReady(&queue);
        if (next != BasicArray<RefPointer<Operation>>::npos)
        {
            const RefPointer<Operation> running = pending[next];
            pending.Erase(next);
            RunOperation(running, lock, changed);
            continue;
        }
        if (operations.IsEmpty())
            break;
        if (changed)
        {
            Unlock(lock, changed);
            lock.lock();
            continue;
        }
        wakeCondition.wait(lock);
    }
    Unlock(lock, changed);
}

} // namespace VARO
