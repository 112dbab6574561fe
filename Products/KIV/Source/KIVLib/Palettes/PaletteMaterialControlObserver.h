#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BricksControl;
class PaletteMaterialControl;

// Hears which colour variant the user picked in the palette's variant panel.
class PaletteMaterialControlObserver : public Observer<PaletteMaterialControl, PaletteMaterialControlObserver>
{
public:
    virtual void OnMaterialItemChosen(BricksControl* item) = 0;
};

} // namespace VARO
