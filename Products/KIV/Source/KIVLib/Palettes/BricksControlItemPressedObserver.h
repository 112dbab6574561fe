#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BricksControlItemPressedNotifier;
class PrimitiveElementBrick;
class StorageScene2;

// Hears which palette item or saved model was pressed.
class BricksControlItemPressedObserver
    : public Observer<BricksControlItemPressedNotifier, BricksControlItemPressedObserver>
{
public:
    virtual void OnBrickItemPressed(const PrimitiveElementBrick& /*brick*/) {}
    // A saved model was pressed.
    virtual void OnModelItemPressed(StorageScene2* /*model*/) {}
};

} // namespace VARO
