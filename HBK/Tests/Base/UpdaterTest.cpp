/*
 * Checks how the main and system updaters run their observers and how work reaches the main
 * thread. The fixture attaches the current thread as main thread and empties the object registry,
 * so the updaters start without observers from earlier tests. Ticks are made by calling Update by
 * hand, which lets the tests fix the order of observers, released objects and queued connections.
 */
#include "Base/MainUpdater.h"
#include "Base/ObjectRegistry.h"
#include "Base/RunInMainThreadObserver.h"
#include "Base/SystemUpdater.h"
#include "Base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace VARO;

namespace {

// Counts its updates and records the updaters it is joined to and parted from, in call order. The
// optional log is shared with other observers, so their relative order can be compared; it must
// outlive the updates.
class CountingObserver : public UpdateObserver
{
public:
    explicit CountingObserver(std::vector<std::string>* sharedLog = nullptr, std::string givenName = "")
        : log(sharedLog), name(std::move(givenName))
    {
    }
    void Update() override
    {
        ++updates;
        if (log)
            log->push_back(name);
    }
    void OnConnect(Updater* updater) override { connects.push_back(updater); }
    void OnDisconnect(Updater* updater) override { disconnects.push_back(updater); }

    std::atomic<int> updates{0};
    std::vector<Updater*> connects;
    std::vector<Updater*> disconnects;
    std::vector<std::string>* log;
    std::string name;
};

// Writes to the shared log when destroyed, which makes the moment of release visible among the
// observer entries.
class LoggedObject : public Object
{
public:
    explicit LoggedObject(std::vector<std::string>& sharedLog) : log(sharedLog) {}
    ~LoggedObject() override { log.push_back("released"); }
    std::vector<std::string>& log;
};

// The main thread attached and fresh updaters for every test.
class UpdaterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mainThread.Attach());
        ObjectRegistry::Get()->RemoveAll();
        mainUpdater = MainUpdater::Get();
        systemUpdater = SystemUpdater::Get();
    }
    void TearDown() override
    {
        // The fixture's own references go before the registry is emptied, so they do not keep the
        // updaters alive past it.
        mainUpdater = nullptr;
        systemUpdater = nullptr;
        ObjectRegistry::Get()->RemoveAll();
        mainThread.Detach();
    }

    Thread mainThread;
    RefPointer<Updater> mainUpdater;
    RefPointer<Updater> systemUpdater;
};

TEST_F(UpdaterTest, KeptObjectsGoAfterTheMainObserversAndBeforeTheSystemTick)
{
    std::vector<std::string> log;
    class HandingOver : public UpdateObserver
    {
    public:
        explicit HandingOver(std::vector<std::string>& sharedLog) : log(sharedLog) {}
        void Update() override
        {
            // The object is handed over and not deleted here. It survives the rest of the main
            // tick, so "released" comes after the second main observer although the handover
            // happens in the first.
            ReleaseAfterUpdate(new LoggedObject(log));
            log.push_back("main observer");
        }
        std::vector<std::string>& log;
    };
    RefPointer<HandingOver> first = Make<HandingOver>(log);
    RefPointer<CountingObserver> second = Make<CountingObserver>(&log, "second main observer");
    RefPointer<CountingObserver> system = Make<CountingObserver>(&log, "system observer");
    first->Connect(mainUpdater.Get());
    second->Connect(mainUpdater.Get());
    system->Connect(systemUpdater.Get());

    mainUpdater->Update();
    systemUpdater->Update();
    const std::vector<std::string> expected = {"main observer", "second main observer", "released",
                                               "system observer"};
    EXPECT_EQ(log, expected);
    first->Disconnect();
    second->Disconnect();
    system->Disconnect();
}

TEST_F(UpdaterTest, ObserverConnectedDuringATickWaitsForTheNext)
{
    RefPointer<CountingObserver> late = Make<CountingObserver>();
    class Connecting : public UpdateObserver
    {
    public:
        Connecting(Updater* target, CountingObserver* lateObserver) : updater(target), late(lateObserver) {}
        // Runs on both ticks, so the second one connects an observer that is already connected;
        // that observer is still updated just once.
        void Update() override { late->Connect(updater); }
        Updater* updater;
        CountingObserver* late;
    };
    RefPointer<Connecting> connecting = Make<Connecting>(mainUpdater.Get(), late.Get());
    connecting->Connect(mainUpdater.Get());
    mainUpdater->Update();
    EXPECT_EQ(late->updates, 0);
    mainUpdater->Update();
    EXPECT_EQ(late->updates, 1);
    connecting->Disconnect();
    late->Disconnect();
}

TEST_F(UpdaterTest, QueuedObserverIsMovedAndUpdatedInTheSameTick)
{
    RefPointer<CountingObserver> observer = Make<CountingObserver>();
    observer->Connect(mainUpdater.Get());
    // Queueing from the worker moves nothing yet. The next system tick takes the observer off the
    // main updater, connects it and updates it, all in one call.
    std::thread worker([&] { SystemUpdater::QueueConnect(observer.Get()); });
    worker.join();
    EXPECT_EQ(observer->updates, 0);

    systemUpdater->Update();
    EXPECT_EQ(observer->updates, 1);
    ASSERT_EQ(observer->disconnects.size(), 1u);
    EXPECT_EQ(observer->disconnects[0], mainUpdater.Get());
    // The first entry is the test's own connection to the main updater, the second is the move.
    ASSERT_EQ(observer->connects.size(), 2u);
    EXPECT_EQ(observer->connects[1], systemUpdater.Get());

    systemUpdater->Update();
    EXPECT_EQ(observer->updates, 2);
    observer->Disconnect();
}

TEST_F(UpdaterTest, RunAndWaitFromAWorkerReturnsAfterTheMainThreadTick)
{
    class MainThreadWork : public RunInMainThreadObserver
    {
    public:
        void Update() override
        {
            ranOnMainThread = Thread::IsMainThread();
            RunInMainThreadObserver::Update();
        }
        std::atomic<bool> ranOnMainThread{false};
    };
    RefPointer<MainThreadWork> work = Make<MainThreadWork>();
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        work->RunAndWait();
        returned = true;
    });
    // RunAndWait holds the worker until a system tick has run the work, so this thread must keep
    // ticking; joining first would wait forever.
    while (!returned)
    {
        systemUpdater->Update();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_TRUE(work->ranOnMainThread);
    EXPECT_EQ(work->GetSubject(), nullptr);

    // On the main thread it runs at once.
    work->ranOnMainThread = false;
    // No tick follows, so the work has to be done inside this call.
    work->RunAndWait();
    EXPECT_TRUE(work->ranOnMainThread);
}

} // namespace
