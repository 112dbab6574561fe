#pragma once

#include "Base/Notifier.h"

namespace VARO {

class Control;
class DropDownControl;

// Hears the choices made in drop-down controls.
class DropDownControlObserver : public ObserverN<DropDownControl, DropDownControlObserver>
{
public:
    // `item` is the pressed item control, `index` its place among the items.
    virtual void OnDropDownItemSelected(Control* /*item*/, int /*index*/) {}
};

} // namespace VARO
