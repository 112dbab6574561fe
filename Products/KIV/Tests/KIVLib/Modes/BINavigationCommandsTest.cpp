/*
 * Checks five commands that step through a building guide, using a mode that logs its part calls
 * and an application object that holds the position. The fixture builds the commands once and
 * keeps them in a list, so the tests address them by index. A test adds steps, sets a position or
 * runs commands with Do, then compares the position, the log or the enable states. Enabled()
 * re-evaluates each command before reading its state.
 */
#include "KIVLib/Modes/NextPartBICommand.h"
#include "KIVLib/Modes/NextStepBICommand.h"
#include "KIVLib/Modes/PrevPartBICommand.h"
#include "KIVLib/Modes/PrevStepBICommand.h"
#include "KIVLib/Modes/ReplayPartBICommand.h"

#include "BGModeTestSupport.h"
#include "UI/ControlManager.h"
#include "UI/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;

// Logs the part operations the commands call, with their flags.
class LoggingMode : public StepThroughMode
{
public:
    using StepThroughMode::StepThroughMode;

    bool NextPart(bool enterSubsteps) override
    {
        calls.push_back(enterSubsteps ? "next part, into substeps" : "next part");
        return StepThroughMode::NextPart(enterSubsteps);
    }
    bool PreviousPart(bool enterSubsteps) override
    {
        calls.push_back(enterSubsteps ? "previous part, into substeps" : "previous part");
        return StepThroughMode::PreviousPart(enterSubsteps);
    }

    std::vector<std::string> calls;
};

// Three steps of one element-less brick each, and the five commands in the order the
// automatic mode re-evaluates them.
class BINavigationCommandsTest : public ::testing::Test
{
protected:
    BINavigationCommandsTest()
    {
        manager->Initialize();
        for (int i = 0; i < 3; ++i)
            bricks.push_back(Make<BIBrickPrimitive>());
        // The tests rely on these indexes: 0 next step, 1 next part, 2 previous step, 3 previous
        // part, 4 replay. The true given to the previous-part command reaches the mode as
        // enterSubsteps.
        commands = {Make<NextStepBICommand>(mode.Get()), Make<NextPartBICommand>(mode.Get(), true),
                    Make<PrevStepBICommand>(mode.Get()), Make<PrevPartBICommand>(mode.Get(), true),
                    Make<ReplayPartBICommand>(mode.Get())};
    }
    ~BINavigationCommandsTest() override
    {
        // The commands are released while the mode they were built on and the manager still exist.
        for (const RefPointer<Command>& command : commands)
            command->FinalRelease();
        manager->Shutdown();
    }

    void AddSteps()
    {
        for (const RefPointer<BIBrickPrimitive>& brick : bricks)
            application.AddStep({brick.Get()});
    }

    std::vector<bool> Enabled()
    {
        std::vector<bool> enabled;
        for (const RefPointer<Command>& command : commands)
        {
            command->UpdateCommandEnable();
            enabled.push_back(command->GetEnable());
        }
        return enabled;
    }

    // The declaration order matters: the manager is built from the window, and the mode from the
    // manager, the window and the application's address. Destruction runs the other way.
    RefPointer<FakeWindow> window = Make<FakeWindow>();
    RefPointer<ControlManager> manager = Make<ControlManager>(window.Get());
    std::vector<RefPointer<BIBrickPrimitive>> bricks;
    StepThroughApplication application{nullptr};
    RefPointer<LoggingMode> mode = Make<LoggingMode>(manager.Get(), window.Get(), nullptr, &application);
    std::vector<RefPointer<Command>> commands;
};

// Position 2 with steps is where all five commands evaluate to enabled, so false here can only
// come from the evaluation not having run yet.
TEST_F(BINavigationCommandsTest, NewCommandsAreDisabledUntilFirstEvaluated)
{
    AddSteps();
    application.position = 2;
    for (const RefPointer<Command>& command : commands)
        EXPECT_FALSE(command->GetEnable());
}

TEST_F(BINavigationCommandsTest, EachCommandIsEnabledWhileItsWayIsOpenAndNoPreviewPlays)
{
    struct Case
    {
        const char* name;
        bool withSteps;
        int position;
        bool preview;
        // Next step, next part, previous step, previous part, replay part.
        std::vector<bool> enabled;
    };
    // In each row replay agrees with the two previous commands: it goes back one part first, so it
    // is closed at position 0 but open at position 6.
    const Case cases[] = {
        {"first step", true, 0, false, {true, true, false, false, false}},
        {"middle step", true, 2, false, {true, true, true, true, true}},
        {"last step", true, 6, false, {false, false, true, true, true}},
        {"preview shown", true, 2, true, {false, false, false, false, false}},
        {"no instruction", false, 0, false, {false, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        // The cases share one application, so the steps of the case before are dropped first; the
        // last case needs the list to stay empty.
        application.events.Clear();
        if (c.withSteps)
            AddSteps();
        application.position = c.position;
        if (c.preview)
            mode->ShowPreview();
        else
            mode->HidePreview();
        EXPECT_EQ(Enabled(), c.enabled) << c.name;
    }
}

TEST_F(BINavigationCommandsTest, EachCommandMovesThroughTheGuide)
{
    AddSteps();
    struct Case
    {
        u32 command;
        int position;
    };
    // The moves are chained, each starting where the last one ended: 0 to 2, 4, 2, 1, 2, and the
    // replay goes back and forward to end at 2 again.
    const Case cases[] = {{0, 2}, {1, 4}, {2, 2}, {3, 1}, {1, 2}, {4, 2}};
    for (const Case& c : cases)
    {
        commands[c.command]->Do();
        EXPECT_EQ(application.position, c.position) << c.command;
    }
}

TEST_F(BINavigationCommandsTest, PartCommandsPassTheirFlagAndReplayAlwaysStaysOutOfSubsteps)
{
    AddSteps();
    static_cast<NextPartBICommand*>(commands[1].Get())->SetFlag(false);
    commands[1]->Do();
    commands[3]->Do();
    static_cast<NextPartBICommand*>(commands[1].Get())->SetFlag(true);
    commands[1]->Do();
    // Replay logs "previous part" and "next part" without substeps although both part commands now
    // have their flag set, so it takes neither flag over.
    static_cast<PrevPartBICommand*>(commands[3].Get())->SetFlag(true);
    commands[4]->Do();
    const std::vector<std::string> expected = {"next part", "previous part, into substeps",
                                               "next part, into substeps", "previous part", "next part"};
    EXPECT_EQ(mode->calls, expected);
    EXPECT_EQ(application.position, 2);
}

} // namespace
} // namespace VARO
