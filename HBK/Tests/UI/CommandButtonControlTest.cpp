/*
 * Ties a button to a command and checks both directions: the command's enabled state reaches the
 * button, and a left click on the button runs the command. Runs are counted in the command itself
 * and clicks in an event log watching the button, so a click that is heard but runs nothing can be
 * told apart.
 */
#include "UI/CommandButtonControl.h"

#include "RenderControlTestSupport.h"

#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

class CountingCommand : public Command
{
public:
    explicit CountingCommand(bool enabled) : Command(enabled, false) {}
    void Do() override { ++runs; }
    int runs = 0;
};

class CommandButtonControlTest : public RenderControlFixture
{
protected:
    CommandButtonControlTest()
    {
        EXPECT_TRUE(button->Create(Background(), nullptr, 7, Rect(100, 100, 200, 140), 0, false));
        log->Watch(button.Get(), "button");
    }

    // A whole click at a point inside the button, with the messages pumped after the press and
    // again after the release.
    void Click(u32 mouseButton)
    {
        window->OnMouseMove(Vector2(150, 120));
        window->OnMouseDown(Vector2(150, 120), mouseButton);
        window->PumpMessages();
        window->OnMouseUp(Vector2(150, 120), mouseButton);
        window->PumpMessages();
    }
    int Clicks() const
    {
        int clicks = 0;
        for (const std::string& line : log->lines)
            clicks += line.rfind("MouseClicked", 0) == 0 ? 1 : 0;
        return clicks;
    }

    RefPointer<CommandButtonControl> button = Make<CommandButtonControl>(manager.Get());
    RefPointer<EventLog> log = Make<EventLog>();
};

TEST_F(CommandButtonControlTest, FollowsItsCommandsEnabledState)
{
    RefPointer<CountingCommand> command = Make<CountingCommand>(false);
    // Connecting takes over the command's state immediately, before the command reports a change.
    button->Connect(command.Get());
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->GetState(), ButtonControl::StateDisabled);

    command->SetEnable(true);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_NE(button->GetState(), ButtonControl::StateDisabled);
    command->SetEnable(false);
    EXPECT_FALSE(button->IsEnabled());

    // Another command replaces the first, which the button lets go.
    RefPointer<CountingCommand> other = Make<CountingCommand>(true);
    button->Connect(other.Get());
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(button->GetCommand(), other.Get());
    // One reference is the test's own pointer, so the button has released the old command;
    // disabling that command below must no longer reach the button.
    EXPECT_EQ(command->GetRefCount(), 1);
    command->SetEnable(false);
    EXPECT_TRUE(button->IsEnabled());
}

TEST_F(CommandButtonControlTest, OnlyALeftClickRunsTheCommandButEveryClickIsHeard)
{
    RefPointer<CountingCommand> command = Make<CountingCommand>(true);
    button->Connect(command.Get());
    // Counts are running totals: the right click raises only the clicks, to 1, the left click
    // raises both, and the click after Disconnect raises only the clicks, to 3.
    Click(1);
    EXPECT_EQ(command->runs, 0);
    EXPECT_EQ(Clicks(), 1);
    Click(0);
    EXPECT_EQ(command->runs, 1);
    EXPECT_EQ(Clicks(), 2);

    // Without a command a click only notifies.
    button->Disconnect();
    EXPECT_EQ(button->GetCommand(), nullptr);
    Click(0);
    EXPECT_EQ(command->runs, 1);
    EXPECT_EQ(Clicks(), 3);
}

} // namespace
} // namespace VARO::Testing
