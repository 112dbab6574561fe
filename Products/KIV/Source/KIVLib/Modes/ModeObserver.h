#pragma once

#include "Base/Notifier.h"

namespace VARO {

class Mode;

// Hears a mode being entered and left.
class ModeObserver : public Observer<Mode, ModeObserver>
{
public:
    virtual void OnModeEntered(Mode* /*mode*/) {}
    virtual void OnModeExited(Mode* /*mode*/) {}
};

} // namespace VARO
