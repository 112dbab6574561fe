#include "KIVLib/Modes/ModeNavigationCommand.h"

#include "Base/Assertions.h"
#include "Base/RefPointer.h"
#include "KIVLib/Modes/Mode.h"

namespace VARO {

ModeNavigationCommand::ModeNavigationCommand(Mode* target) : Command(false, false)
{
    if (target)
        ModeObserver::Connect(target);
}

void ModeNavigationCommand::FinalRelease()
{
    ModeObserver::Disconnect();
    Command::FinalRelease();
}

void ModeNavigationCommand::Do()
{
    Mode* target = GetTargetMode();
    if (!target)
        return;
    const RefPointer<ModeNavigationCommand> keepAlive(this);
    Mode* current = Mode::GetCurrentMode();
    if (current && !current->CanExit())
        return;
    if (!target->CanEnter())
        return;
    if (current)
        current->Exit();
    // Every mode's Exit ends in the base's, which leaves no mode current.
    VARO_ASSERT(Mode::GetCurrentMode() == nullptr, "a mode was left but is still the current mode");
    target->Enter();
}

void ModeNavigationCommand::UpdateCommandEnable()
{
    SetEnable(TargetIsReachable());
}

bool ModeNavigationCommand::TargetIsReachable() const
{
    const Mode* target = GetTargetMode();
    return target && !target->IsCurrent();
}

void ModeNavigationCommand::OnConnect(Mode*)
{
    // Only the navigation rule: a subclass is not constructed yet and applies its own at
    // the end of its constructor.
    ModeNavigationCommand::UpdateCommandEnable();
}

void ModeNavigationCommand::OnModeEntered(Mode*)
{
    SetEnable(false);
}

void ModeNavigationCommand::OnModeExited(Mode*)
{
    SetEnable(true);
}

} // namespace VARO
