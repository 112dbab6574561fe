#include "Base/Command.h"

namespace VARO {

Command::Command(bool enabledAtStart, bool isToggleable) : enabledFlag(enabledAtStart), toggleableFlag(isToggleable)
{
}

void Command::Do()
{
}

void Command::SetEnable(bool value)
{
    if (value == enabledFlag)
        return;
    enabledFlag = value;
    // The flag is read anew for every observer, so that a nested change made
    // by one of them reaches the rest with the newer value.
    ForEachObserver([this](CommandObserver* observer) { observer->OnCommandEnabled(enabledFlag); });
}

bool Command::GetEnable()
{
    return enabledFlag;
}

void Command::UpdateCommandEnable()
{
    SetEnable(true);
}

void Command::SetToggled(bool value)
{
    if (value == toggledFlag)
        return;
    toggledFlag = value;
    ForEachObserver([this](CommandObserver* observer) { observer->OnCommandToggled(toggledFlag); });
}

} // namespace VARO
