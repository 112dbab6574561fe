#include "Base/Command.h"

namespace VARO {

Command::Command(bool enabledAtStart, bool isToggleable) : enabled(enabledAtStart), toggleable(isToggleable)
{
}

void Command::Do()
{
}

void Command::SetEnable(bool value)
{
    if (value == enabled)
        return;
    enabled = value;
    // The flag is read anew for every observer, so that a nested change made
    // by one of them reaches the rest with the newer value.
    ForEachObserver([this](CommandObserver* observer) { observer->OnCommandEnabled(enabled); });
}

bool Command::GetEnable()
{
    return enabled;
}

void Command::UpdateCommandEnable()
{
    SetEnable(true);
}

void Command::SetToggled(bool value)
{
    if (value == toggled)
        return;
    toggled = value;
    ForEachObserver([this](CommandObserver* observer) { observer->OnCommandToggled(toggled); });
}

} // namespace VARO
