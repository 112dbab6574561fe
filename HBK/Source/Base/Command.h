#pragma once

#include "Base/CommandObserver.h"
#include "Base/Notifier.h"

namespace VARO {

// An action that menus, buttons, keyboard shortcuts and scripts run without
// knowing what it does. Do never looks at the enabled flag: the callers (or a
// control the flag has disabled) do. Changes of a flag are told to the
// observers only when the flag really changes; a released command detaches
// its observers from the last attached to the first.
class Command : public Notifier<CommandObserver>
{
public:
    Command(bool enabled, bool toggleable);

    virtual void Do();
    virtual void SetEnable(bool enabled);
    virtual bool GetEnable();
    // Recomputes the enabled flag from whatever the command depends on; here
    // it simply enables the command.
    virtual void UpdateCommandEnable();

    bool GetToggleable() const { return toggleableFlag; }
    bool GetToggled() const { return toggledFlag; }
    // The toggleable flag is not consulted.
    void SetToggled(bool toggled);

private:
    bool enabledFlag;
    bool toggledFlag = false;
    const bool toggleableFlag;
};

} // namespace VARO
