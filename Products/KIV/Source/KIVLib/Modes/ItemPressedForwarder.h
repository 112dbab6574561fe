#pragma once

#include "KIVLib/Palettes/BricksControlItemPressedObserver.h"

namespace VARO {

// Hears one more item-pressed notifier on behalf of an observer that already hears
// another one, and passes every press on to it.
class ItemPressedForwarder : public BricksControlItemPressedObserver
{
public:
    // The target is not counted: it owns the forwarder.
    explicit ItemPressedForwarder(BricksControlItemPressedObserver* owner) : target(owner) {}

    void OnBrickItemPressed(const PrimitiveElementBrick& brick) override
    {
        if (target)
            target->OnBrickItemPressed(brick);
    }
    void OnModelItemPressed(StorageScene2* model) override
    {
        if (target)
            target->OnModelItemPressed(model);
    }
    // The target is going; presses are no longer passed on.
    void Forget() { target = nullptr; }

private:
    BricksControlItemPressedObserver* target;
};

} // namespace VARO
