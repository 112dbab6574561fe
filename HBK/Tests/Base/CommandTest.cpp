/*
 * Follows commands and their observers through a shared log of strings, so that the order of
 * notifications can be compared as a whole, and drives delayed commands by ticking the updater by
 * hand. A Command tells its observers of a change in connection order and drops them in reverse
 * order on release. A delayed command hooks itself to the main updater on construction, runs on a
 * later Update and is then unhooked. The delayed tests therefore rely on the attached thread and
 * the updater that their fixture prepares.
 */
#include "Base/Command.h"
#include "Base/DelayedCommand.h"
#include "Base/MainUpdater.h"
#include "Base/ObjectRegistry.h"
#include "Base/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VARO;

namespace {

using Log = std::vector<std::string>;

// Writes every hook it hears as "<name>:<event>".
class LoggingObserver : public CommandObserver
{
public:
    LoggingObserver(Log& sharedLog, std::string observerName) : log(sharedLog), name(std::move(observerName)) {}

    void OnConnect(Command*) override { log.push_back(name + ":connect"); }
    void OnDisconnect(Command*) override { log.push_back(name + ":disconnect"); }
    void OnCommandEnabled(bool enabled) override
    {
        log.push_back(name + (enabled ? ":enabled" : ":disabled"));
        // Runs after the entry is written, so whatever the callback triggers appears later in the
        // log. It fires for disabling as well as enabling.
        if (onEnabled)
            onEnabled();
    }
    void OnCommandToggled(bool toggled) override { log.push_back(name + (toggled ? ":on" : ":off")); }

    Log& log;
    std::string name;
    std::function<void()> onEnabled;
};

TEST(CommandTest, FlagsNotifyOnlyWhenTheyChange)
{
    Log log;
    RefPointer<Command> command = Make<Command>(false, false);
    LoggingObserver observer(log, "A");
    observer.Connect(command.Get());
    log.clear();

    command->SetEnable(false);
    command->SetToggled(false);
    EXPECT_TRUE(log.empty());

    // The first call turns the command on and notifies; the second finds it on already and stays
    // silent, hence a single "A:enabled".
    command->UpdateCommandEnable();
    command->UpdateCommandEnable();
    EXPECT_TRUE(command->GetEnable());
    // Toggling a command made not toggleable is told all the same.
    command->SetToggled(true);
    command->SetToggled(true);
    EXPECT_TRUE(command->GetToggled());
    EXPECT_FALSE(command->GetToggleable());
    EXPECT_EQ(log, (Log{"A:enabled", "A:on"}));
    observer.Disconnect();
}

TEST(CommandTest, ReleaseDetachesObserversLastFirst)
{
    Log log;
    LoggingObserver a(log, "A");
    LoggingObserver b(log, "B");
    LoggingObserver c(log, "C");
    {
        // The command's reference ends with this block, so the closing brace releases it while the
        // three observers live on.
        RefPointer<Command> command = Make<Command>(true, true);
        a.Connect(command.Get());
        b.Connect(command.Get());
        c.Connect(command.Get());
        // A second connect to the same command adds nothing.
        b.Connect(command.Get());
        command->SetEnable(false);
        EXPECT_TRUE(command->GetToggleable());
    }
    EXPECT_EQ(log, (Log{"A:connect", "B:connect", "C:connect", "A:disabled", "B:disabled", "C:disabled",
                        "C:disconnect", "B:disconnect", "A:disconnect"}));
    EXPECT_EQ(a.GetSubject(), nullptr);
    EXPECT_EQ(b.GetSubject(), nullptr);
    EXPECT_EQ(c.GetSubject(), nullptr);
}

TEST(CommandTest, ConnectingToAnotherCommandLeavesTheFirst)
{
    Log log;
    RefPointer<Command> first = Make<Command>(true, false);
    RefPointer<Command> second = Make<Command>(true, false);
    LoggingObserver observer(log, "A");
    observer.Connect(first.Get());
    // Connecting elsewhere first detaches from the old subject, which is why a disconnect stands
    // between the two connects.
    observer.Connect(second.Get());
    EXPECT_EQ(log, (Log{"A:connect", "A:disconnect", "A:connect"}));
    EXPECT_EQ(first->GetObserverCount(), 0u);
    EXPECT_EQ(second->GetObserverCount(), 1u);
    observer.Disconnect();
}

TEST(CommandTest, ObserversMayDetachOrAttachDuringANotification)
{
    Log log;
    RefPointer<Command> command = Make<Command>(true, false);
    LoggingObserver a(log, "A");
    LoggingObserver b(log, "B");
    LoggingObserver c(log, "C");
    LoggingObserver late(log, "late");
    a.Connect(command.Get());
    b.Connect(command.Get());
    c.Connect(command.Get());
    // Runs in the middle of the round, inside B's hook. C, later in line, must still be told
    // exactly once, and an observer that joins now must not hear the change already under way.
    b.onEnabled = [&] {
        b.Disconnect();
        late.Connect(command.Get());
    };
    log.clear();

    command->SetEnable(false);
    EXPECT_EQ(log, (Log{"A:disabled", "B:disabled", "B:disconnect", "late:connect", "C:disabled"}));
    a.Disconnect();
    c.Disconnect();
    late.Disconnect();
}

TEST(CommandTest, ANestedChangeReachesTheRestWithTheNewerValue)
{
    Log log;
    RefPointer<Command> command = Make<Command>(false, false);
    LoggingObserver a(log, "A");
    LoggingObserver b(log, "B");
    a.Connect(command.Get());
    b.Connect(command.Get());
    a.onEnabled = [&] {
        a.onEnabled = nullptr;
        command->SetEnable(false);
    };
    log.clear();

    // A hears true and sets false, which starts an inner round: A and B hear disabled. The outer
    // round then resumes at B and passes the current value, not the one it began with, so B hears
    // disabled twice and enabled never.
    command->SetEnable(true);
    EXPECT_EQ(log, (Log{"A:enabled", "A:disabled", "B:disabled", "B:disabled"}));
    a.Disconnect();
    b.Disconnect();
}

class CountingDelayedCommand : public DelayedCommand
{
public:
    CountingDelayedCommand(bool startEnabled, int& runCount) : DelayedCommand(startEnabled), runs(runCount) {}
    void Do() override { ++runs; }
    int& runs;
};

class DelayedCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mainThread.Attach());
        ObjectRegistry::Get()->RemoveAll();
        updater = MainUpdater::Get();
    }
    void TearDown() override
    {
        // The reference is dropped before the registry is emptied, so this fixture does not keep
        // the updater alive past that point; the thread is detached last.
        updater = nullptr;
        ObjectRegistry::Get()->RemoveAll();
        mainThread.Detach();
    }

    Thread mainThread;
    RefPointer<Updater> updater;
};

TEST_F(DelayedCommandTest, RunsOnceOnTheNextTickEvenWhenDisabled)
{
    int runs = 0;
    RefPointer<CountingDelayedCommand> command = Make<CountingDelayedCommand>(false, runs);
    // Construction alone queues the command; being made disabled does not keep it from running.
    EXPECT_TRUE(command->IsPending());
    EXPECT_EQ(runs, 0);

    updater->Update();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(command->IsPending());
    EXPECT_EQ(updater->GetObserverCount(), 0u);

    updater->Update();
    EXPECT_EQ(runs, 1);
    // A direct call runs the action again at once.
    command->Do();
    EXPECT_EQ(runs, 2);
}

TEST_F(DelayedCommandTest, NeverRunsAfterItsRelease)
{
    int runs = 0;
    RefPointer<CountingDelayedCommand> command = Make<CountingDelayedCommand>(true, runs);
    command = nullptr;
    // Releasing the command also removed it from the updater, so the tick finds nothing to call.
    EXPECT_EQ(updater->GetObserverCount(), 0u);
    updater->Update();
    EXPECT_EQ(runs, 0);
}

// Made inside a tick, the command waits for the following one.
TEST_F(DelayedCommandTest, MadeDuringATickRunsOnTheFollowingTick)
{
    int runs = 0;
    RefPointer<CountingDelayedCommand> made;
    class Maker : public UpdateObserver
    {
    public:
        Maker(RefPointer<CountingDelayedCommand>& target, int& runCount) : slot(target), runs(runCount) {}
        void Update() override
        {
            // Makes the command once; without the check the second tick would replace it by a new
            // one that is still waiting.
            if (!slot)
                slot = new CountingDelayedCommand(true, runs);
        }
        RefPointer<CountingDelayedCommand>& slot;
        int& runs;
    } maker(made, runs);
    maker.Connect(updater.Get());

    updater->Update();
    ASSERT_TRUE(made);
    EXPECT_EQ(runs, 0);
    updater->Update();
    EXPECT_EQ(runs, 1);
    maker.Disconnect();
}

// The owner may drop the command from inside its own run.
TEST_F(DelayedCommandTest, SurvivesItsOwnerLettingGoDuringTheRun)
{
    class SelfDropping : public DelayedCommand
    {
    public:
        explicit SelfDropping(RefPointer<DelayedCommand>& ownerSlot) : DelayedCommand(true), owner(ownerSlot) {}
        void Do() override { owner = nullptr; }
        RefPointer<DelayedCommand>& owner;
    };
    RefPointer<DelayedCommand> owner;
    // The constructor gets a reference to the very variable being assigned, so Do clears the
    // test's own reference while the command is still executing.
    owner = new SelfDropping(owner);
    updater->Update();
    EXPECT_FALSE(owner);
    EXPECT_EQ(updater->GetObserverCount(), 0u);
}

} // namespace
