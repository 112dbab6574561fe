#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BrickConnectSceneControl;

// Hears of the building view's changes; attached to one view at a time.
class BrickConnectSceneControlObserver
    : public Observer<BrickConnectSceneControl, BrickConnectSceneControlObserver>
{
public:
    ~BrickConnectSceneControlObserver() override = default;
};

} // namespace VARO
