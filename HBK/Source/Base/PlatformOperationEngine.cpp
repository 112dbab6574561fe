/*
 * Runs the operations of all its queues on one pool of threads, with the scheduling state guarded
 * by the base engine's mutex. An added operation is held in pending until a thread takes or drops
 * it. OnReady enters it in the shared heap and, while threads wait for its queue, in their heap as
 * well; whichever thread takes it first removes it from pending, which makes any other entry
 * stale. RunTaken gives up the lock only while the operation runs. Cancelled operations collect in
 * a list that the next thread looking for work empties.
 */
#include "Base/PlatformOperationEngine.h"

#include "Base/Operation.h"
#include "Base/OperationQueue.h"
#include "Base/TraceHook.h"

#include <algorithm>

namespace VARO {

namespace {

// Lets WakeIfCreated reach the engine without creating it; null before construction and again once
// destruction begins.
std::atomic<PlatformOperationEngine*> createdEngine{nullptr};

u32 GetPoolSize()
{
    // hardware_concurrency may return 0 when the count is unknown, so the pool has at least two
    // workers.
    return std::max(2u, std::thread::hardware_concurrency());
}

} // namespace

// The standard heap functions keep the greatest entry in front, so true means that first runs
// after second. Priority 5 goes before 3; at equal priority, serial 7 goes before 9.
bool PlatformOperationEngine::ReadyHeap::StartsLater(const Entry& first, const Entry& second)
{
    if (first.priority != second.priority)
        return first.priority < second.priority;
    return first.serial > second.serial;
}

void PlatformOperationEngine::ReadyHeap::Add(Operation& operation, s32 priority, u64 serial)
{
    entries.push_back(Entry{priority, serial, RefPointer<Operation>(&operation)});
    std::push_heap(entries.begin(), entries.end(), &StartsLater);
}

RefPointer<Operation> PlatformOperationEngine::ReadyHeap::TakeFirst()
{
    while (!entries.empty())
    {
        // Only moves the first entry to the back of the vector, from where it can be removed.
        std::pop_heap(entries.begin(), entries.end(), &StartsLater);
        // Moved out before the entry goes: releasing it may destroy the
        // operation, whose destructor may add entries.
        Entry entry = std::move(entries.back());
        entries.pop_back();
        Operation* operation = entry.operation.Get();
        // An operation entered at priority 0 and later raised to 5 no longer matches its old
        // entry, which is discarded here.
        if (IsPending(operation) && IsReady(operation) && GetPriority(operation) == entry.priority)
            return std::move(entry.operation);
    }
    return RefPointer<Operation>();
}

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
        // Set under the lock so that a worker between testing the flag and going to sleep cannot
        // miss the notification below.
        shuttingDown = true;
    }
    workAvailable.notify_all();
    // Workers finish the operation they run; the rest is released unrun.
    for (std::thread& worker : workers)
        worker.join();
    // Taken only after the joins, because the workers need this mutex to leave their loops.
    Lock lock(GetSchedulingMutex());
    ready.Clear();
    cancelled.clear();
    waiters.clear();
    pending.clear();
}

void PlatformOperationEngine::OnQueueCreated(OperationQueue& /*queue*/) {}

void PlatformOperationEngine::OnQueueDestroyed(OperationQueue& queue)
{
    Lock lock(GetSchedulingMutex());
    ForgetQueue(queue);
}

void PlatformOperationEngine::AddOperation(OperationQueue& queue, Operation* operation)
{
    Lock lock(GetSchedulingMutex());
    StartWorkersIfNeeded();
    AttachToQueue(queue, operation, this);
    // Must precede OnReady: TakeFirst throws away entries whose operation is not pending.
    pending.emplace(operation, RefPointer<Operation>(operation));
    if (IsCancelled(operation))
        OnCancelled(*operation);
    else if (IsReady(operation))
        OnReady(*operation);
}

void PlatformOperationEngine::WakeAll()
{
    // Taking the lock orders the wake-up after a waiter's last look.
    {
        Lock lock(GetSchedulingMutex());
    }
    workAvailable.notify_all();
    waiterWake.notify_all();
}

u32 PlatformOperationEngine::GetWorkerCount()
{
    Lock lock(GetSchedulingMutex());
    return static_cast<u32>(workers.size());
}

void PlatformOperationEngine::OnReady(Operation& operation)
{
    const s32 priority = GetPriority(&operation);
    const u64 serial = GetSerial(&operation);
    ready.Add(operation, priority, serial);
    if (OperationQueue* queue = GetQueue(&operation))
    {
        const auto found = waiters.find(queue);
        if (found != waiters.end())
        {
            found->second.ready.Add(operation, priority, serial);
            // Waiters of different queues share this condition, so waking just one could reach a
            // thread that has no use for the operation.
            waiterWake.notify_all();
        }
    }
    // The count changes only under the lock. At zero no worker is asleep, and each looks at the
    // heap again before it sleeps.
    if (idleWorkers != 0)
        workAvailable.notify_one();
}

void PlatformOperationEngine::OnCancelled(Operation& operation)
{
    cancelled.push_back(RefPointer<Operation>(&operation));
    if (idleWorkers != 0)
        workAvailable.notify_one();
    // The cancelled operation may be the last of its queue, whose waiters then have to drop it and
    // return.
    if (!waiters.empty())
        waiterWake.notify_all();
}

void PlatformOperationEngine::StartWorkersIfNeeded()
{
    if (!workers.empty() || shuttingDown)
        return;
    const u32 count = GetPoolSize();
    // The new threads first block on the scheduling lock, which the caller holds.
    for (u32 i = 0; i < count; ++i)
        workers.emplace_back([this] { WorkerLoop(); });
}

void PlatformOperationEngine::DropCancelled()
{
    while (!cancelled.empty())
    {
        // The entry leaves the list before Drop runs, so the loop stays valid if dropping adds
        // further entries.
        const RefPointer<Operation> operation = std::move(cancelled.back());
        cancelled.pop_back();
        // Already started or dropped, for instance when it was listed twice.
        if (!IsPending(operation.Get()))
            continue;
        OperationQueue* queue = GetQueue(operation.Get());
        pending.erase(operation.Get());
        Drop(operation.Get());
        WakeWaitersIfEmptied(queue);
    }
}

RefPointer<Operation> PlatformOperationEngine::TakeNextReady(ReadyHeap& heap)
{
    DropCancelled();
    for (;;)
    {
        RefPointer<Operation> next = heap.TakeFirst();
        if (next.Get() == nullptr || !IsCancelled(next.Get()))
        {
            // From here the operation belongs to this thread alone, and next keeps it alive.
            if (next.Get() != nullptr)
                pending.erase(next.Get());
            return next;
        }
        // Cancelled since the last look; its cancel entry finds it gone.
        OperationQueue* queue = GetQueue(next.Get());
        pending.erase(next.Get());
        Drop(next.Get());
        WakeWaitersIfEmptied(queue);
    }
}

void PlatformOperationEngine::RunTaken(const RefPointer<Operation>& operation, Lock& lock)
{
    MarkExecuting(operation.Get());
    // With the lock held during the run, operations would execute one at a time.
    lock.unlock();
    const bool succeeded = InvokeRun(*operation);
    lock.lock();
    // Read before MarkFinished, which takes the operation out of its queue.
    OperationQueue* queue = GetQueue(operation.Get());
    MarkFinished(operation.Get(), succeeded);
    WakeWaitersIfEmptied(queue);
}

void PlatformOperationEngine::WakeWaitersIfEmptied(OperationQueue* queue)
{
    if (queue != nullptr && GetOperations(*queue).IsEmpty() && waiters.count(queue) != 0)
        waiterWake.notify_all();
}

PlatformOperationEngine::QueueWaiters& PlatformOperationEngine::StartWaiting(OperationQueue& queue)
{
    QueueWaiters& queueWaiters = waiters[&queue];
    // The first waiter fills the heap with what is already ready; later ones share it, since
    // OnReady keeps it current.
    if (queueWaiters.count++ == 0)
    {
        // From now on OnReady adds this queue's operations here as well.
        for (auto& entry : GetOperations(queue))
        {
            Operation* operation = entry.second.Get();
            if (IsPending(operation) && IsReady(operation))
                queueWaiters.ready.Add(*operation, GetPriority(operation), GetSerial(operation));
        }
    }
    return queueWaiters;
}

void PlatformOperationEngine::StopWaiting(OperationQueue& queue)
{
    const auto found = waiters.find(&queue);
    // Only the last waiter removes the entry, because the others still hold references into it.
    if (found != waiters.end() && --found->second.count == 0)
        waiters.erase(found);
}

void PlatformOperationEngine::WorkerLoop()
{
    Lock lock(GetSchedulingMutex());
    while (!shuttingDown)
    {
        const RefPointer<Operation> next = TakeNextReady(ready);
        if (next.Get() != nullptr)
        {
            RunTaken(next, lock);
            continue;
        }
        ++idleWorkers;
        // Releases the lock while asleep. After any wake-up, even a spurious one, the loop tests
        // the flag and the heap afresh.
        workAvailable.wait(lock);
        --idleWorkers;
    }
}

void PlatformOperationEngine::WaitUntilAllOperationsAreFinished(OperationQueue& queue)
{
    Lock lock(GetSchedulingMutex());
    const QueueOperations& operations = GetOperations(queue);
    if (operations.IsEmpty())
        return;
    // References to the entries of an unordered map survive its rehashing.
    QueueWaiters& queueWaiters = StartWaiting(queue);
    while (!operations.IsEmpty())
    {
        const RefPointer<Operation> next = TakeNextReady(queueWaiters.ready);
        if (next.Get() != nullptr)
        {
            RunTaken(next, lock);
            continue;
        }
        // Tested again because TakeNextReady may have dropped the last operations. Their
        // notification has then already gone out, and sleeping now could last forever.
        if (!operations.IsEmpty())
            waiterWake.wait(lock);
    }
    StopWaiting(queue);
}

} // namespace VARO
