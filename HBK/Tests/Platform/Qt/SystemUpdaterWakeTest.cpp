/*
 * Proves that a job queued from another thread wakes the main loop by itself, without a periodic
 * tick picking it up. A replacement system updater, whose ticks ignore the queue, is registered
 * before the Application is built. A worker then calls RunAndWait on a job that quits the
 * application, so Run returns once the job has run. A timer steps in when the wake does not come,
 * so that the test fails and does not hang.
 */
#include "Base/SystemUpdater.h"

#include "Base/FourCharCode.h"
#include "Base/ObjectRegistry.h"
#include "Base/RunInMainThreadObserver.h"
#include "Base/Thread.h"
#include "Platform/Qt/Application.h"
#include "Platform/Qt/PlatformTestApplication.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace VARO {
namespace {

using PlatformTest::After;
using PlatformTest::TestArguments;

// Its ticks connect nothing that was queued: only the main loop's wake can.
class TicklessSystemUpdater : public SystemUpdater
{
public:
    void Update() override { Updater::Update(); }
};

class QuittingJob : public RunInMainThreadObserver
{
public:
    explicit QuittingJob(Application& owner) : application(owner) {}

    void Update() override
    {
        // The flag is stored and the quit is asked for before the base class's Update runs, so
        // both are done when it finishes the job.
        ranOnMainThread = Thread::IsMainThread();
        application.Quit(0);
        RunInMainThreadObserver::Update();
    }

    // Atomic because a job run on the wrong thread would write it there while the test's thread
    // reads it.
    std::atomic<bool> ranOnMainThread{false};

private:
    Application& application;
};

TEST(SystemUpdaterWakeTest, AJobQueuedFromAWorkerRunsWithoutWaitingForATick)
{
    RefPointer<TicklessSystemUpdater> tickless = Make<TicklessSystemUpdater>();
    // Registration fails when an updater is already held under this key. The ticks could then
    // connect queued jobs and the result would prove nothing, so the test is skipped.
    if (!ObjectRegistry::Get()->Register(FourCharCode("updr"), tickless.Get()))
        GTEST_SKIP() << "needs a process of its own, before anything uses the system updater";
    Application application(String("Wake Test"), TestArguments(), nullptr);
    RefPointer<QuittingJob> job = Make<QuittingJob>(application);
    std::thread worker;
    // The callback has to run before the join below, since joining a thread that was never started
    // throws.
    After(0, [&] { worker = std::thread([&] { job->RunAndWait(); }); });
    // Should the wake never come, the job is run by hand, so that the worker ends.
    bool rescued = false;
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        rescued = true;
        SystemUpdater::ConnectQueued();
    });
    // After 30000 ms, half a minute, ConnectQueued does what the wake should have done, and the
    // flag turns that run into a failure.
    rescue.start(30000);

    EXPECT_EQ(application.Run(), 0);
    rescue.stop();
    worker.join();
    EXPECT_FALSE(rescued);
    EXPECT_TRUE(job->ranOnMainThread);
}

} // namespace
} // namespace VARO
