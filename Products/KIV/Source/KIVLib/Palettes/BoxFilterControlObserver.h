#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BoxFilterControl;

// Hears clicks on bag entries of the filter pop-up.
class BoxFilterControlObserver : public ObserverN<BoxFilterControl, BoxFilterControlObserver>
{
public:
    virtual void OnBoxFilterClicked(BoxFilterControl* /*sender*/) {}
};

} // namespace VARO
