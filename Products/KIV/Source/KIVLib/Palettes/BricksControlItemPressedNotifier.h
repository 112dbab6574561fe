#pragma once

#include "Base/Notifier.h"
#include "KIVLib/Palettes/BricksControlItemPressedObserver.h"

namespace VARO {

class PrimitiveElementBrick;

// Kept by the controls that list palette items: tells its observers, in order, the brick
// record of the item pressed. Observers may connect and disconnect while being told.
class BricksControlItemPressedNotifier
    : public NotifierT<BricksControlItemPressedNotifier, BricksControlItemPressedObserver>
{
public:
    void NotifyBrickItemPressed(const PrimitiveElementBrick& brick)
    {
        Notify(&BricksControlItemPressedObserver::OnBrickItemPressed, brick);
    }
};

} // namespace VARO
