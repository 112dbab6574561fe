/*
 * Runs a real Application and its event loop, and writes each tick of windows, receivers and
 * updaters as a letter into one shared log. Most tests start ModalRun from a delayed call inside
 * Run, because before Run it returns at once. The modal run then blocks that call until ModalStop
 * or Quit ends it, and the letters logged meanwhile show who was ticked and in which order.
 */
#include "Platform/Qt/Application.h"

#include "Platform/Qt/ModalUpdateReciever.h"
#include "Platform/Qt/ModalWindow.h"
#include "Platform/Qt/PlatformTestApplication.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace VARO {
namespace {

using PlatformTest::After;
using PlatformTest::ConnectTo;
using PlatformTest::TestArguments;

// Every tick of the heartbeat as one letter: M main updater, S system
// updater, and the letters of the windows and receivers below.
struct TickLog
{
    std::string letters;
    void Add(char letter) { letters += letter; }
};

// Counts or logs the calls a modal run makes on its window. In modalChanges, "+-" means that the
// window was made modal once and released once, in that order.
class FakeModalWindow : public ModalWindow
{
public:
    FakeModalWindow(TickLog& sharedLog, char mark) : log(sharedLog), letter(mark) {}

    void Invalidate() override { ++invalidations; }
    void ModalUpdate() override { log.Add(letter); }
    void SetNativeModal(bool modal) override { modalChanges += modal ? '+' : '-'; }

    int invalidations = 0;
    std::string modalChanges;

private:
    TickLog& log;
    char letter;
};

class FakeReceiver : public ModalUpdateReciever
{
public:
    // The action receives the number of the current tick, counted from 1, and may stop the run or
    // start a nested one.
    FakeReceiver(TickLog& sharedLog, char mark, std::function<void(int tick)> tickAction = nullptr)
        : log(sharedLog), letter(mark), onTick(std::move(tickAction))
    {
    }

    void ModalUpdate() override
    {
        // Logged before the action runs, so the letters of a nested run started there follow this
        // one.
        log.Add(letter);
        ++ticks;
        if (onTick)
            onTick(ticks);
    }

    int ticks = 0;

private:
    TickLog& log;
    char letter;
    std::function<void(int tick)> onTick;
};

class ModalRunTest : public ::testing::Test
{
protected:
    ModalRunTest()
        : application(String("Modal Test"), TestArguments(), nullptr),
          mainObserver(ConnectTo(MainUpdater::Get(), [this] { log.Add('M'); })),
          systemObserver(ConnectTo(SystemUpdater::Get(), [this] { log.Add('S'); }))
    {
    }

    static size_t Count(const std::string& letters, char letter)
    {
        return static_cast<size_t>(std::count(letters.begin(), letters.end(), letter));
    }

    // The order of these members matters: the observers' functions write into the log, so it is
    // built first and destroyed last.
    TickLog log;
    Application application;
    RefPointer<PlatformTest::TickObserver> mainObserver;
    RefPointer<PlatformTest::TickObserver> systemObserver;
};

TEST_F(ModalRunTest, ModalRunBeforeRunReturnsAtOnce)
{
    FakeModalWindow window(log, 'W');
    FakeReceiver receiver(log, 'R');
    application.ModalRun(&window, &receiver);
    EXPECT_EQ(window.invalidations, 0);
    EXPECT_TRUE(window.modalChanges.empty());
    EXPECT_FALSE(application.IsModal());
    EXPECT_TRUE(log.letters.empty());
}

TEST_F(ModalRunTest, MainUpdaterStandsStillWhileTheModalTickPumpsWindowReceiverAndSystemUpdater)
{
    FakeModalWindow window(log, 'W');
    bool modalInside = false;
    FakeReceiver receiver(log, 'R', [&](int tick) {
        modalInside = application.IsModal();
        if (tick == 10)
            application.ModalStop();
    });
    std::string duringRun;
    After(50, [&] {
        // Letters before this position come from ordinary ticks of the main loop and would spoil
        // the comparison, so only the part after it is kept.
        const size_t start = log.letters.size();
        application.ModalRun(&window, &receiver);
        duringRun = log.letters.substr(start);
        EXPECT_FALSE(application.IsModal());
        // Run hands back this code, which shows that the loop ended here.
        application.Quit(4);
    });

    EXPECT_EQ(application.Run(), 4);
    EXPECT_TRUE(modalInside);
    EXPECT_EQ(window.invalidations, 1);
    EXPECT_EQ(window.modalChanges, "+-");
    EXPECT_EQ(receiver.ticks, 10);
    EXPECT_EQ(Count(duringRun, 'M'), 0u) << duringRun;
    // ModalStop ends the run after the tick that called it has finished.
    std::string expected;
    // Each modal tick goes window, receiver, system updater. Ten ticks give 30 letters, with no M
    // among them.
    for (int tick = 0; tick < 10; ++tick)
        expected += "WRS";
    EXPECT_EQ(duringRun, expected);
}

TEST_F(ModalRunTest, WithoutAReceiverTheWindowAndSystemUpdaterAreTicked)
{
    FakeModalWindow window(log, 'W');
    std::string duringRun;
    bool inModalRun = false;
    int modalSystemTicks = 0;
    // Three whole modal ticks, however long a loaded machine takes for them.
    const RefPointer<PlatformTest::TickObserver> stopper = ConnectTo(SystemUpdater::Get(), [&] {
        // The observer is connected before the modal run starts, so the flag keeps earlier system
        // ticks out of the count.
        if (inModalRun && ++modalSystemTicks == 3)
            application.ModalStop();
    });
    After(20, [&] {
        const size_t start = log.letters.size();
        inModalRun = true;
        application.ModalRun(&window, nullptr);
        inModalRun = false;
        duringRun = log.letters.substr(start);
        application.Quit(0);
    });
    // If the modal ticks never come, Quit(2) ends both loops, and the code 2 instead of 0 tells
    // this from a normal end.
    PlatformTest::Patience patience([&] { application.Quit(2); });
    EXPECT_EQ(application.Run(), 0) << "the modal run stood still";
    // The function refers to locals of this test, so it has to be cut off before they go out of
    // scope.
    stopper->Disconnect();
    EXPECT_GE(Count(duringRun, 'W'), 3u);
    // Equal counts mean that no modal tick was broken off between the window and the system
    // updater.
    EXPECT_EQ(Count(duringRun, 'W'), Count(duringRun, 'S'));
    EXPECT_EQ(Count(duringRun, 'M'), 0u);
}

TEST_F(ModalRunTest, NestedRunRestoresTheOuterRunWhenItEnds)
{
    FakeModalWindow outerWindow(log, 'W');
    FakeModalWindow innerWindow(log, 'w');
    FakeReceiver innerReceiver(log, 'r', [&](int tick) {
        // Ends the inner run only; the outer one goes on until its own ModalStop at tick 6.
        if (tick == 5)
            application.ModalStop();
    });
    bool modalAfterInner = false;
    FakeReceiver outerReceiver(log, 'R', [&](int tick) {
        if (tick == 3)
        {
            // Blocks inside the outer receiver's third tick until the inner run is over, so the
            // outer tick's S is still to come.
            application.ModalRun(&innerWindow, &innerReceiver);
            modalAfterInner = application.IsModal();
            EXPECT_EQ(outerWindow.modalChanges, "+") << "the outer window stays modal";
        }
        if (tick == 6)
            application.ModalStop();
    });
    std::string duringRun;
    After(20, [&] {
        const size_t start = log.letters.size();
        application.ModalRun(&outerWindow, &outerReceiver);
        duringRun = log.letters.substr(start);
        EXPECT_FALSE(application.IsModal());
        application.Quit(2);
    });

    EXPECT_EQ(application.Run(), 2);
    EXPECT_TRUE(modalAfterInner);
    EXPECT_EQ(innerReceiver.ticks, 5);
    EXPECT_EQ(outerReceiver.ticks, 6);
    EXPECT_EQ(innerWindow.modalChanges, "+-");
    EXPECT_EQ(outerWindow.modalChanges, "+-");
    // Outer ticks 1-3, the inner run inside tick 3, then outer ticks 4-6.
    EXPECT_EQ(duringRun, "WRSWRSWR"
                         "wrSwrSwrSwrSwrS"
                         "S"
                         "WRSWRSWRS");
}

TEST_F(ModalRunTest, QuitEndsTheModalRunAndTheMainLoop)
{
    FakeModalWindow window(log, 'W');
    FakeReceiver receiver(log, 'R', [&](int tick) {
        // One call has to end two nested loops: first ModalRun returns into the delayed call, then
        // Run returns 6. The receiver gets no third tick.
        if (tick == 2)
            application.Quit(6);
    });
    bool modalRunReturned = false;
    After(20, [&] {
        application.ModalRun(&window, &receiver);
        modalRunReturned = true;
    });
    EXPECT_EQ(application.Run(), 6);
    EXPECT_TRUE(modalRunReturned);
    EXPECT_EQ(receiver.ticks, 2);
    EXPECT_FALSE(application.IsModal());
}

} // namespace
} // namespace VARO
