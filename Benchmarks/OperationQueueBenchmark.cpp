/*
 * Measures what scheduling costs on top of many short tasks of fixed length. The same busy work
 * goes through OperationQueue as independent operations, through OperationQueue as a dependency
 * chain, and through a minimal thread pool as the yardstick. An iteration submits its tasks and
 * waits for them to finish, so both submission and completion are timed.
 */
#include "Base/Operation.h"
#include "Base/OperationQueue.h"
#include "Base/PlatformOperationEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using VARO::Operation;
using VARO::OperationQueue;
using VARO::RefPointer;

// Sets the floor for the results: a chain of 1000 takes at least 20 ms, while independent tasks
// can divide that time among the workers.
constexpr std::chrono::microseconds kWorkDuration{20};

// Busy for the work duration; sleeping would measure the scheduler instead.
void Work()
{
    const auto end = std::chrono::steady_clock::now() + kWorkDuration;
    while (std::chrono::steady_clock::now() < end)
    {
    }
}

class WorkOperation : public Operation
{
public:
    bool Run() override
    {
        Work();
        return true;
    }
};

// The baseline: the smallest pool that runs closures on as many workers as
// the platform engine has, one mutex and one condition variable.
class PlainPool
{
public:
    explicit PlainPool(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            workers.emplace_back([this] { WorkerLoop(); });
    }
    ~PlainPool()
    {
        {
            // Set under the lock so that a worker cannot test the condition, miss the change and
            // then sleep through the notification.
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    }
    // The worker threads hold a pointer to this object, so it must stay where it was built.
    PlainPool(const PlainPool&) = delete;
    PlainPool& operator=(const PlainPool&) = delete;

    void Add(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(std::move(task));
            // Counts tasks queued or running. An empty deque would not show idleness, since the
            // last tasks may still be executing.
            ++unfinished;
        }
        // Notified after the lock is released, so the woken worker need not wait for this thread
        // to let go of the mutex.
        wake.notify_one();
    }
    void WaitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(mutex);
        idle.wait(lock, [this] { return unfinished == 0; });
    }

private:
    void WorkerLoop()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            wake.wait(lock, [this] { return stopping || !tasks.empty(); });
            // The wait ended with nothing queued, so the pool is stopping. Tasks still queued at
            // that moment are run first, as this test comes before the exit.
            if (tasks.empty())
                return;
            std::function<void()> task = std::move(tasks.front());
            tasks.pop_front();
            // The task runs unlocked; otherwise the workers would execute one at a time and Add
            // would block meanwhile.
            lock.unlock();
            task();
            lock.lock();
            // Decremented after the task has run and with the lock held again, so WaitUntilIdle
            // returns once the work is done, not merely taken.
            if (--unfinished == 0)
                idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> tasks;
    std::size_t unfinished = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
};

unsigned WorkerCount()
{
    // hardware_concurrency may return 0 when the number is unknown; the lower bound also covers
    // that.
    return std::max(2u, std::thread::hardware_concurrency());
}

void BM_OperationQueue(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    VARO::PlatformOperationEngine& engine = VARO::PlatformOperationEngine::Get();
    for (auto _ : state)
    {
        // A new queue per iteration, so its construction and destruction are part of the time; the
        // engine is shared.
        RefPointer<OperationQueue> queue(new OperationQueue(engine));
        for (std::size_t i = 0; i < count; ++i)
        {
            RefPointer<Operation> operation(new WorkOperation());
            queue->AddOperation(operation.Get());
        }
        queue->WaitUntilAllOperationsAreFinished();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}
// Real time is used because the work happens on other threads, which the calling thread's CPU time
// would miss.
BENCHMARK(BM_OperationQueue)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each operation waits for the one added before it: a chain runs one at a
// time, so this measures the hand-over from a finished operation to its
// dependent.
void BM_OperationQueueChain(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    VARO::PlatformOperationEngine& engine = VARO::PlatformOperationEngine::Get();
    for (auto _ : state)
    {
        RefPointer<OperationQueue> queue(new OperationQueue(engine));
        RefPointer<Operation> previous;
        for (std::size_t i = 0; i < count; ++i)
        {
            RefPointer<Operation> operation(new WorkOperation());
            // previous is null for the first operation and from the second on the one added just
            // before.
            operation->AddDependency(previous.Get());
            queue->AddOperation(operation.Get());
            previous = operation;
        }
        previous = nullptr;
        queue->WaitUntilAllOperationsAreFinished();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}
BENCHMARK(BM_OperationQueueChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainPool(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    // Built outside the loop, so starting and joining the threads is not timed.
    PlainPool pool(WorkerCount());
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < count; ++i)
            pool.Add(Work);
        pool.WaitUntilIdle();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
}
BENCHMARK(BM_PlainPool)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
