#pragma once

#include "Base/Notifier.h"

namespace VARO {

class ToggleControl;

// Hears toggles turn on and off; may watch several at once.
class ToggleControlObserver : public ObserverN<ToggleControl, ToggleControlObserver>
{
public:
    virtual void OnToggledOn(ToggleControl* /*sender*/) {}
    virtual void OnToggledOff(ToggleControl* /*sender*/) {}
};

} // namespace VARO
