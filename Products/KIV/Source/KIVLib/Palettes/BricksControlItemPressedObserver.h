#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BricksControlItemPressedNotifier;
class PrimitiveElementBrick;

// Hears which palette item was pressed.
class BricksControlItemPressedObserver
    : public Observer<BricksControlItemPressedNotifier, BricksControlItemPressedObserver>
{
public:
    virtual void OnBrickItemPressed(const PrimitiveElementBrick& /*brick*/) {}
};

} // namespace VARO
