#pragma once

#include "Base/Notifier.h"

namespace VARO {

class DialControl;

// Hears every change of a dial's angle; may watch several dials.
class DialControlObserver : public ObserverN<DialControl, DialControlObserver>
{
public:
    virtual void OnAngleChanged(DialControl* /*dial*/, float /*newAngle*/, float /*oldAngle*/) {}
};

} // namespace VARO
