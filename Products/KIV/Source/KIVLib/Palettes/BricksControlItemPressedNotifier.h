#pragma once

#include "Base/Notifier.h"
#include "KIVLib/Palettes/BricksControlItemPressedObserver.h"

namespace VARO {

class PrimitiveElementBrick;
class StorageScene2;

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

    void NotifyModelItemPressed(StorageScene2* model)
    {
        Notify(&BricksControlItemPressedObserver::OnModelItemPressed, model);
    }
};

} // namespace VARO
