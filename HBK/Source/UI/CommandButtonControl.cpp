#include "UI/CommandButtonControl.h"

#include "Base/Assertions.h"

namespace VARO {

CommandButtonControl::CommandButtonControl(ControlManager* owner) : ButtonControl(owner) {}

CommandButtonControl::~CommandButtonControl() = default;

void CommandButtonControl::FinalRelease()
{
    CommandObserver::Disconnect();
    ButtonControl::FinalRelease();
}

void CommandButtonControl::OnMouseClicked(const Vector2& point, int button)
{
    ButtonControl::OnMouseClicked(point, button);
    if (button != 0 || !command)
        return;
    // The command may disconnect this button while it runs.
    RefPointer<Command> running(command);
    running->Do();
}

void CommandButtonControl::OnConnect(Command* connected)
{
    command = connected;
    SetEnable(connected->GetEnable());
}

void CommandButtonControl::OnDisconnect([[maybe_unused]] Command* disconnected)
{
    // Held from OnConnect on, so the command outlives the button's observing it.
    VARO_ASSERT(disconnected == command.Get(), "a button leaves a command it did not hold");
    command = nullptr;
}

void CommandButtonControl::OnCommandEnabled(bool enabled)
{
    SetEnable(enabled);
}

} // namespace VARO
