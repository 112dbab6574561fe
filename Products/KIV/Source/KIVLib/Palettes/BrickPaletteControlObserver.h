#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BrickPaletteControl;

// Hears main-group sections of the brick palette open (true) and close (false), one at a
// time or all together.
class BrickPaletteControlObserver : public Observer<BrickPaletteControl, BrickPaletteControlObserver>
{
public:
    virtual void OnMainGroupToggled(bool /*expanded*/) {}
};

} // namespace VARO
