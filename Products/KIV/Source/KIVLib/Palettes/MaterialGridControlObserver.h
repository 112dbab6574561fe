#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class MaterialGridControl;

// Told the material the user picked in a colour grid.
class MaterialGridControlObserver : public Observer<MaterialGridControl, MaterialGridControlObserver>
{
public:
    virtual void OnMaterialSelected(u32 /*materialID*/) {}
};

} // namespace VARO
