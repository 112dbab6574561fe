#include "Base/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace VARO;

namespace {

class FlagObject : public Object
{
public:
    explicit FlagObject(std::vector<std::string>& sharedLog) : log(sharedLog) {}
    ~FlagObject() override { log.push_back("kept object released"); }
    std::vector<std::string>& log;
};

class RecordingThread : public Thread
{
public:
    explicit RecordingThread(bool succeeds = true) : result(succeeds) {}
    std::vector<std::string> log;
    std::atomic<Thread*> seenCurrent{nullptr};
    std::atomic<bool> sawMainThread{true};

protected:
    void OnThreadStart() override { log.push_back("start"); }
    bool Run() override
    {
        seenCurrent = Thread::GetCurrent();
        sawMainThread = Thread::IsMainThread();
        Thread::KeepAlive(new FlagObject(log));
        log.push_back("run");
        return result;
    }
    void OnThreadEnd() override { log.push_back("end"); }

private:
    bool result;
};

TEST(ThreadTest, RunsHooksInOrderAndReleasesKeptObjectsAfterTheEnd)
{
    RecordingThread thread(false);
    ASSERT_TRUE(thread.Start(0));
    thread.WaitUntilFinished();
    const std::vector<std::string> expected = {"start", "run", "end", "kept object released"};
    EXPECT_EQ(thread.log, expected);
    EXPECT_FALSE(thread.GetRunResult());
    EXPECT_EQ(thread.seenCurrent.load(), &thread);
    EXPECT_FALSE(thread.sawMainThread.load());
    EXPECT_NE(thread.GetThreadId(), 0u);
}

TEST(ThreadTest, StartsOnlyOnce)
{
    RecordingThread thread;
    ASSERT_TRUE(thread.Start(0));
    EXPECT_FALSE(thread.Start(0));
    thread.WaitUntilFinished();
    EXPECT_FALSE(thread.Start(0));
}

TEST(ThreadTest, PrioritiesAreAcceptedAndIgnored)
{
    for (s8 priority : {s8(-128), s8(0), s8(127)})
    {
        RecordingThread thread;
        EXPECT_TRUE(thread.Start(priority));
        thread.WaitUntilFinished();
        EXPECT_TRUE(thread.GetRunResult());
    }
}

TEST(ThreadTest, AttachAndDetachBelongToTheCallingThread)
{
    EXPECT_TRUE(Thread::IsMainThread());
    ASSERT_EQ(Thread::GetCurrent(), nullptr);
    Thread main;
    ASSERT_TRUE(main.Attach());
    EXPECT_EQ(Thread::GetCurrent(), &main);
    EXPECT_TRUE(main.IsRunning());

    Thread second;
    EXPECT_FALSE(second.Attach());

    std::atomic<bool> detachedElsewhere{true};
    std::thread other([&] { detachedElsewhere = main.Detach(); });
    other.join();
    EXPECT_FALSE(detachedElsewhere.load());
    EXPECT_EQ(Thread::GetCurrent(), &main);

    EXPECT_TRUE(main.Detach());
    EXPECT_EQ(Thread::GetCurrent(), nullptr);
    EXPECT_FALSE(main.IsRunning());
    EXPECT_FALSE(main.Detach());
}

TEST(ThreadTest, KeptObjectsOfAnAttachedThreadGoOnRequest)
{
    std::vector<std::string> log;
    Thread main;
    ASSERT_TRUE(main.Attach());
    Thread::KeepAlive(new FlagObject(log));
    EXPECT_TRUE(log.empty());
    Thread::ReleaseKeptObjects();
    EXPECT_EQ(log.size(), 1u);
    main.Detach();
}

} // namespace
