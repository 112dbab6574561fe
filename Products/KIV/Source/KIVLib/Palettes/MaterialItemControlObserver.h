#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class MaterialItemControl;

// Told when a colour swatch shows another material.
class MaterialItemControlObserver : public Observer<MaterialItemControl, MaterialItemControlObserver>
{
public:
    virtual void OnMaterialItemPressed(u32 /*materialID*/) {}
};

} // namespace VARO
