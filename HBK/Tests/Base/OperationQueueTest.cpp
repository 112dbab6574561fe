/*
 * Runs operations through queues on two engines and checks dependencies, cancellation, failure,
 * priority and waiting. Most cases are parameterised, so the same body runs once per engine.
 * Operations append their names to a log under a mutex, and a gate can hold them inside Run while
 * the test arranges the next step. Holding all workers this way forces a waiting thread to run its
 * queue's operations itself, which makes thread and order predictable. The gate has to be opened
 * before waiting on a queue whose operations it holds.
 */
#include "Base/OperationQueue.h"
#include "Base/AString.h"
#include "Base/ErrorTree.h"
#include "Base/Operation.h"
#include "Base/OperationManager.h"
#include "Base/PlatformOperationEngine.h"
#include "Base/Thread.h"
#include "Support/StringPrinter.h"
#include "TraceLogFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace VARO;

namespace {

// Holds operations in Run until opened.
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        // Several operations may be held by the same gate, so all waiters are woken. The gate does
        // not close again, and whoever comes later passes straight through.
        condition.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers both a spurious wake-up and a gate that was opened before the wait
        // began.
        condition.wait(lock, [this] { return open; });
    }
    // False when the gate stayed shut for the whole time-out.
    bool PassWithin(std::chrono::seconds timeOut)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return condition.wait_for(lock, timeOut, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool open = false;
};

// Appends its name to a shared, locked log when it runs.
class LoggingOperation : public Operation
{
public:
    // The log, its mutex and the gate are borrowed and must outlive the run; a null gate means the
    // operation is not held.
    LoggingOperation(std::string givenName, std::vector<std::string>& sharedLog, std::mutex& sharedLogMutex,
                     Gate* holdingGate = nullptr)
        : name(std::move(givenName)), log(sharedLog), logMutex(sharedLogMutex), gate(holdingGate)
    {
    }
    bool Run() override
    {
        // Raised before the gate, so a test that sees it knows the operation is occupying a
        // thread.
        started = true;
        runThread = Thread::GetCurrentId();
        if (gate)
            gate->Pass();
        // Read after the gate, so a cancellation made while the operation was held is seen.
        sawCancel = IsCancelled();
        // Taken after the gate as well: a held operation must not keep others from logging.
        std::lock_guard<std::mutex> lock(logMutex);
        log.push_back(name);
        return true;
    }
    std::string name;
    std::vector<std::string>& log;
    std::mutex& logMutex;
    Gate* gate;
    // Atomic because the test thread reads these while a worker may be writing them.
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<u32> runThread{0};
};

class ThrowingOperation : public Operation
{
public:
    bool Run() override { throw std::runtime_error("broken"); }
};

// Polls until the condition holds; false when it did not within half a minute (far beyond
// what a loaded machine needs), so a broken engine fails the test instead of hanging it.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition())
    {
        // The deadline is looked at only after the condition has failed, so a condition that
        // already holds succeeds without a sleep.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

enum class EngineKind
{
    Manager,
    Platform,
};

u32 WorkerCountOf(EngineKind kind)
{
    // Has to match the number of workers the engine really runs. With too few blockers a worker
    // stays free; with too many, one never starts and the wait times out. hardware_concurrency may
    // return 0, which gives 2 here, while a value of 8 gives 8.
    return kind == EngineKind::Manager ? 2 : std::max(2u, std::thread::hardware_concurrency());
}

OperationEngine& EngineOf(EngineKind kind)
{
    if (kind == EngineKind::Manager)
        return OperationManager::Get();
    return PlatformOperationEngine::Get();
}

// Holds every worker of the engine in Run until the gate opens.
std::vector<RefPointer<LoggingOperation>> OccupyEveryWorker(EngineKind kind, OperationQueue& busy, Gate& gate,
                                                            std::vector<std::string>& log,
                                                            std::mutex& logMutex)
{
    // Returned to the caller so that the blockers stay alive and can be inspected while they are
    // held.
    std::vector<RefPointer<LoggingOperation>> blockers;
    for (u32 i = 0; i < WorkerCountOf(kind); ++i)
    {
        blockers.push_back(
            VARO::Make<LoggingOperation>("blocker", log, logMutex, &gate));
        busy.AddOperation(blockers.back().Get());
    }
    const bool allStarted = WaitUntil([&] {
        for (auto& blocker : blockers)
        {
            if (!blocker->started)
                return false;
        }
        return true;
    });
    // An ASSERT would not compile here, as it returns without a value and this function has one to
    // return.
    EXPECT_TRUE(allStarted);
    return blockers;
}

class OperationQueueTest : public ::testing::TestWithParam<EngineKind>
{
protected:
    OperationEngine& Engine() const { return EngineOf(GetParam()); }

    RefPointer<LoggingOperation> Make(const std::string& name, Gate* gate = nullptr)
    {
        // Qualified because this member hides the free template of the same name.
        return VARO::Make<LoggingOperation>(name, log, logMutex, gate);
    }

    std::vector<std::string> Log()
    {
        // The copy is made under the lock, so workers may go on appending while a test compares
        // the result.
        std::lock_guard<std::mutex> lock(logMutex);
        return log;
    }

    std::vector<RefPointer<LoggingOperation>> OccupyEveryWorker(OperationQueue& busy, Gate& gate)
    {
        // The leading colons reach the free function; without them the member would hide it.
        return ::OccupyEveryWorker(GetParam(), busy, gate, log, logMutex);
    }

    // Operations refer to the log and the mutex, so a test has to see its operations through
    // before the fixture is destroyed.
    std::vector<std::string> log;
    std::mutex logMutex;
};

TEST_P(OperationQueueTest, DependentStartsOnlyAfterItsDependencyReturned)
{
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    Gate gate;
    RefPointer<LoggingOperation> a = Make("A", &gate);
    RefPointer<LoggingOperation> b = Make("B");
    queue->AddOperation(a.Get());
    // Added after the dependency was queued but before it finishes.
    b->AddDependency(a.Get());
    queue->AddOperation(b.Get());
    ASSERT_TRUE(WaitUntil([&] { return a->started.load(); }));
    // C, added after B, has run to its end on another worker: B was looked
    // at before C and left waiting.
    RefPointer<LoggingOperation> c = Make("C");
    queue->AddOperation(c.Get());
    ASSERT_TRUE(WaitUntil([&] { return c->IsFinished(); }));
    EXPECT_FALSE(b->started);
    // A is held and B waits for it, while C has already left the count.
    EXPECT_EQ(queue->GetOperationCount(), 2u);
    gate.Open();
    queue->WaitUntilAllOperationsAreFinished();
    // C ran while the gate was shut, A logs after it opens, and B may start only once A has
    // returned.
    EXPECT_EQ(Log(), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_TRUE(b->IsFinished());
    EXPECT_EQ(queue->GetOperationCount(), 0u);
}

TEST_P(OperationQueueTest, CancelledOperationIsDroppedAndReleasesItsDependents)
{
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    Gate gate;
    RefPointer<LoggingOperation> blocker = Make("blocker", &gate);
    RefPointer<LoggingOperation> a = Make("A");
    RefPointer<LoggingOperation> b = Make("B");
    a->AddDependency(blocker.Get());
    b->AddDependency(a.Get());
    queue->AddOperation(blocker.Get());
    queue->AddOperation(a.Get());
    queue->AddOperation(b.Get());
    // The blocker is still held, so A cannot have started and is cancelled while it waits.
    a->Cancel();
    gate.Open();
    queue->WaitUntilAllOperationsAreFinished();
    // Dropping A does not wait for A's own dependency.
    const std::vector<std::string> ran = Log();
    // The blocker and B ran, in either order: once A is dropped, nothing ties B to the blocker.
    EXPECT_EQ(ran.size(), 2u);
    EXPECT_NE(std::find(ran.begin(), ran.end(), "B"), ran.end());
    EXPECT_FALSE(a->started);
    // A dropped operation does not count as finished, and its dependent is not told of a failure
    // either.
    EXPECT_FALSE(a->IsFinished());
    EXPECT_FALSE(b->HasFailedDependency());
}

TEST_P(OperationQueueTest, CancellingARunningOperationOnlyRaisesTheFlag)
{
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    Gate gate;
    RefPointer<LoggingOperation> a = Make("A", &gate);
    queue->AddOperation(a.Get());
    ASSERT_TRUE(WaitUntil([&] { return a->started.load(); }));
    // A is already inside Run at this point, so it cannot be dropped; it reads the flag after the
    // gate opens and still runs to its end.
    queue->CancelAllOperations();
    gate.Open();
    queue->WaitUntilAllOperationsAreFinished();
    EXPECT_TRUE(a->sawCancel);
    EXPECT_TRUE(a->IsFinished());
}

TEST_P(OperationQueueTest, CancelAllTouchesOnlyItsOwnQueue)
{
    RefPointer<OperationQueue> first = VARO::Make<OperationQueue>(Engine());
    RefPointer<OperationQueue> second = VARO::Make<OperationQueue>(Engine());
    Gate gate;
    RefPointer<LoggingOperation> blocker = Make("blocker", &gate);
    RefPointer<LoggingOperation> mine = Make("mine");
    RefPointer<LoggingOperation> theirs = Make("theirs");
    // Both operations wait for the held blocker, so neither can slip into Run before the
    // cancellation below.
    mine->AddDependency(blocker.Get());
    theirs->AddDependency(blocker.Get());
    first->AddOperation(mine.Get());
    second->AddOperation(theirs.Get());
    second->AddOperation(blocker.Get());
    first->CancelAllOperations();
    gate.Open();
    second->WaitUntilAllOperationsAreFinished();
    first->WaitUntilAllOperationsAreFinished();
    EXPECT_FALSE(mine->started);
    EXPECT_TRUE(theirs->started);
}

TEST_P(OperationQueueTest, WaiterRunsReadyOperationsOfItsQueueItself)
{
    RefPointer<OperationQueue> busy = VARO::Make<OperationQueue>(Engine());
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    Gate gate;
    const std::vector<RefPointer<LoggingOperation>> blockers = OccupyEveryWorker(*busy, gate);
    RefPointer<LoggingOperation> first = Make("first");
    RefPointer<LoggingOperation> second = Make("second");
    second->AddDependency(first.Get());
    queue->AddOperation(first.Get());
    queue->AddOperation(second.Get());
    // With the workers held and the gate still shut, this returns only if the waiting thread runs
    // both operations. It must also pick up the second one, which becomes ready when the first has
    // finished.
    queue->WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(first->runThread, Thread::GetCurrentId());
    EXPECT_EQ(second->runThread, Thread::GetCurrentId());
    gate.Open();
    busy->WaitUntilAllOperationsAreFinished();
}

TEST_P(OperationQueueTest, ThrowingRunFailsItsDependentsAndSparesTheWorker)
{
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    RefPointer<ThrowingOperation> broken = VARO::Make<ThrowingOperation>();
    RefPointer<LoggingOperation> after = Make("after");
    after->AddDependency(broken.Get());
    queue->AddOperation(broken.Get());
    queue->AddOperation(after.Get());
    queue->WaitUntilAllOperationsAreFinished();
    EXPECT_TRUE(broken->HasFailed());
    // A failed dependency does not stop the dependent: it runs, as the log shows, and can ask
    // whether something before it failed.
    EXPECT_TRUE(after->HasFailedDependency());
    EXPECT_EQ(Log(), (std::vector<std::string>{"after"}));

    // The workers still run work afterwards.
    RefPointer<LoggingOperation> later = Make("later");
    queue->AddOperation(later.Get());
    // Polls instead of waiting on the queue, because a queue wait could run the operation on this
    // thread and would prove nothing about the workers.
    EXPECT_TRUE(WaitUntil([&] { return later->IsFinished(); }));
}

TEST_P(OperationQueueTest, WaitingOnAnEmptyQueueDoesNotWaitForOtherQueues)
{
    RefPointer<OperationQueue> busy = VARO::Make<OperationQueue>(Engine());
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    Gate gate;
    RefPointer<LoggingOperation> held = Make("held", &gate);
    busy->AddOperation(held.Get());
    ASSERT_TRUE(WaitUntil([&] { return held->started.load(); }));
    // Should the wait below hang on the other queue, the held operation is
    // let go after a while, and the checks fail instead of the test hanging.
    Gate waited;
    std::thread rescue([&] {
        if (!waited.PassWithin(std::chrono::seconds(30)))
            gate.Open();
    });
    queue->WaitUntilAllOperationsAreFinished();
    // The held operation is still in Run after the wait returned, so the empty queue was judged on
    // its own content.
    EXPECT_FALSE(held->IsFinished());
    EXPECT_EQ(busy->GetOperationCount(), 1u);
    // Lets the rescue thread finish without touching the other gate. It must be joined before the
    // gates it refers to are destroyed.
    waited.Open();
    rescue.join();
    gate.Open();
    busy->WaitUntilAllOperationsAreFinished();
}

TEST_P(OperationQueueTest, DestroyedDependencyReleasesItsDependent)
{
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    RefPointer<LoggingOperation> never = Make("never");
    RefPointer<LoggingOperation> waiting = Make("waiting");
    waiting->AddDependency(never.Get());
    queue->AddOperation(waiting.Get());
    // Drops the only reference to an operation that was never queued. If the dependent held a
    // reference of its own, the object would live on and the wait below would not end.
    never = nullptr;
    queue->WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(Log(), (std::vector<std::string>{"waiting"}));
}

TEST_P(OperationQueueTest, DependencyOnAFinishedOperationIsSatisfied)
{
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(Engine());
    RefPointer<LoggingOperation> done = Make("done");
    queue->AddOperation(done.Get());
    queue->WaitUntilAllOperationsAreFinished();
    RefPointer<LoggingOperation> later = Make("later");
    // The dependency has finished before it is added, so no later completion will come to release
    // the dependent; it has to count as met at once.
    later->AddDependency(done.Get());
    queue->AddOperation(later.Get());
    queue->WaitUntilAllOperationsAreFinished();
    EXPECT_TRUE(later->IsFinished());
}

TEST_P(OperationQueueTest, ManyOperationsAcrossQueuesAllRun)
{
    RefPointer<OperationQueue> first = VARO::Make<OperationQueue>(Engine());
    RefPointer<OperationQueue> second = VARO::Make<OperationQueue>(Engine());
    std::vector<RefPointer<LoggingOperation>> operations;
    for (int i = 0; i < 200; ++i)
    {
        operations.push_back(Make(std::to_string(i)));
        // Each operation waits for the one two places before it, which has the same parity and
        // sits in the same queue. This makes two chains of 100: operation 5 waits for 3 and 3 for
        // 1, all in the first queue.
        if (i >= 2)
            operations.back()->AddDependency(operations[i - 2].Get());
        (i % 2 ? first : second)->AddOperation(operations.back().Get());
    }
    first->WaitUntilAllOperationsAreFinished();
    second->WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(Log().size(), 200u);
}

// Runs the suite above once per engine; the returned name becomes the end of the test's name,
// which must be unique and made of plain name characters.
INSTANTIATE_TEST_SUITE_P(Engines, OperationQueueTest,
                         ::testing::Values(EngineKind::Manager, EngineKind::Platform),
                         [](const ::testing::TestParamInfo<EngineKind>& paramInfo) {
                             return paramInfo.param == EngineKind::Manager ? std::string("Manager")
                                                                           : std::string("Platform");
                         });

// The failing operation runs on the thread that waits for its queue, so the
// report lands in that thread's own error root.
class ThrowingRunReportTest : public TraceLogFixture, public ::testing::WithParamInterface<EngineKind>
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the thread is attached, and TearDown undoes the two in
        // reverse order.
        TraceLogFixture::SetUp();
        ASSERT_TRUE(thread.Attach());
    }
    void TearDown() override
    {
        thread.Detach();
        TraceLogFixture::TearDown();
    }

    // Stands for the test's own thread once attached, and gives access to that thread's error
    // root.
    Thread thread;
    std::vector<std::string> log;
    std::mutex logMutex;
};

TEST_P(ThrowingRunReportTest, FailureIsReportedToTheErrorRootAndTraced)
{
    RefPointer<OperationQueue> busy = VARO::Make<OperationQueue>(EngineOf(GetParam()));
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(EngineOf(GetParam()));
    Gate gate;
    const std::vector<RefPointer<LoggingOperation>> blockers =
        OccupyEveryWorker(GetParam(), *busy, gate, log, logMutex);
    RefPointer<ThrowingOperation> broken = VARO::Make<ThrowingOperation>();
    queue->AddOperation(broken.Get());
    // The workers are held, so the operation throws on this thread and its report can be found
    // through the attached thread object.
    queue->WaitUntilAllOperationsAreFinished();
    gate.Open();
    busy->WaitUntilAllOperationsAreFinished();

    // The text ends with the message carried by the exception thrown in Run.
    const String expected("Operation::Run ended with an exception: broken");
    const ErrorTree* report = thread.GetErrorRoot().GetRoot()->GetFirstChild();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetCode(), MakeCoreErrorCode(2));
    EXPECT_EQ(*report->GetDescription(), expected);
    // No sibling follows, so the failure was reported exactly once.
    EXPECT_EQ(report->GetNext(), nullptr);
    EXPECT_NE(ReadLog().find(expected.ToAString().GetData()), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Engines, ThrowingRunReportTest,
                         ::testing::Values(EngineKind::Manager, EngineKind::Platform),
                         [](const ::testing::TestParamInfo<EngineKind>& paramInfo) {
                             return paramInfo.param == EngineKind::Manager ? std::string("Manager")
                                                                           : std::string("Platform");
                         });

TEST(OperationEngineTest, ThePlatformEngineServesTheProcess)
{
    // Compares addresses: the default engine has to be the very same instance, not merely one of
    // the same kind.
    EXPECT_EQ(&OperationEngine::GetDefault(), static_cast<OperationEngine*>(&PlatformOperationEngine::Get()));
}

TEST(OperationEngineTest, ReadyOperationsStartByPriorityOnThePlatformEngine)
{
    std::vector<std::string> log;
    std::mutex logMutex;
    PlatformOperationEngine& engine = PlatformOperationEngine::Get();
    RefPointer<OperationQueue> busy = VARO::Make<OperationQueue>(engine);
    RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(engine);
    Gate gate;
    const std::vector<RefPointer<LoggingOperation>> blockers =
        OccupyEveryWorker(EngineKind::Platform, *busy, gate, log, logMutex);
    // Every worker is held: the waiter alone runs them, in priority order.
    const std::pair<const char*, s32> named[] = {{"low", -4}, {"high", 8}, {"middle", 0}, {"also middle", 0}};
    std::vector<RefPointer<LoggingOperation>> operations;
    for (const auto& [name, priority] : named)
    {
        operations.push_back(VARO::Make<LoggingOperation>(name, log, logMutex));
        operations.back()->SetPriority(priority);
        queue->AddOperation(operations.back().Get());
    }
    queue->WaitUntilAllOperationsAreFinished();
    // Read without the mutex: the blockers are still held before their own log entry, and the four
    // operations ran on this thread.
    EXPECT_EQ(log, (std::vector<std::string>{"high", "middle", "also middle", "low"}));
    gate.Open();
    busy->WaitUntilAllOperationsAreFinished();
}

TEST(OperationManagerTest, StartsExactlyTwoWorkersOnceFromManyThreads)
{
    std::vector<std::thread> threads;
    // The calls race on purpose; whichever comes first, four requests must still leave two
    // workers.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { OperationManager::Get().StartThreads(); });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(OperationManager::Get().GetWorkerCount(), 2u);
}

TEST(OperationManagerTest, DestroyingAQueueWaitsForItsOperations)
{
    std::vector<std::string> log;
    std::mutex logMutex;
    // Kept by a pointer outside the block, so its state can be read after the queue is gone.
    RefPointer<LoggingOperation> operation = VARO::Make<LoggingOperation>("A", log, logMutex);
    {
        RefPointer<OperationQueue> queue = VARO::Make<OperationQueue>(OperationManager::Get());
        queue->AddOperation(operation.Get());
    }
    // Nothing waited explicitly: leaving the block released the queue, and its destruction had to
    // wait for the operation.
    EXPECT_TRUE(operation->IsFinished());
}

} // namespace
