#pragma once

#include "Base/Notifier.h"
#include "Base/UpdateObserver.h"

namespace VARO {

// A heartbeat: each Update calls every connected observer once, in list
// order. Observers connected during a tick wait for the next one; those
// disconnected before their turn are skipped. Main thread only.
class Updater : public Notifier<UpdateObserver>
{
public:
    virtual void Update();
};

} // namespace VARO
