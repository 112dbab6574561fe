#pragma once

#include "Script/LuaButtonControl.h"

namespace VARO {

class ToggleControl;

// Binds a toggle button to a table of the script class "ToggleControl"
// (base "ButtonControl"); it reads the layout as a button does.
class LuaToggleControl : public LuaButtonControl
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager);

    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    // Null while the binding is on no toggle.
    ToggleControl* GetToggle() const { return toggle; }

private:
    ToggleControl* toggle = nullptr;
};

} // namespace VARO
