#pragma once

#include "Base/Notifier.h"
#include "KIVLib/Core/BrickPalette.h"

namespace VARO {

// Hears what the palette gains and loses; every notification is empty by default.
class BrickPaletteObserver : public Observer<BrickPalette, BrickPaletteObserver>
{
public:
    virtual void OnBagAdded(const BrickPalette::Bag* /*bag*/) {}
    virtual void OnModelAdded(const StorageScene2* /*model*/) {}
    virtual void OnModelRemoved(const StorageScene2* /*model*/) {}
    virtual void OnBrickAdded(const BrickPalette::Brick* /*brick*/) {}
    virtual void OnPaletteChanged() {}
};

} // namespace VARO
