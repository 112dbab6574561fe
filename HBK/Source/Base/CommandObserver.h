#pragma once

#include "Base/Notifier.h"

namespace VARO {

class Command;

// Follows one command's flags. Every notification carries only the new value;
// the observer knows its command as its subject.
class CommandObserver : public Observer<Command, CommandObserver>
{
public:
    virtual void OnCommandEnabled(bool /*enabled*/) {}
    virtual void OnCommandToggled(bool /*toggled*/) {}
};

} // namespace VARO
