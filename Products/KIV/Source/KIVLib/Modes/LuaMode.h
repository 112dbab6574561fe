#pragma once

#include "KIVLib/Modes/ModeObserver.h"
#include "Script/LuaControl.h"

namespace VARO {

class Mode;

// A mode's script object, class "Mode" (base "Control"): whether the mode is current or
// may be entered or left, its menu from the layout's "Menu" node, and "OnEnter" and
// "OnExit" called on the table when its own mode is entered and left. Only the modes make
// these objects.
class LuaMode : public LuaControl, private ModeObserver
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    void FinalRelease() override;
    void DisconnectAll() override;
    void ReadControlProperties(const XMLDOMNode& node, LoadContext& context) override;
    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    // Null while detached or on a control that is no mode.
    Mode* GetMode() const { return mode; }

private:
    void OnModeEntered(Mode* entered) override;
    void OnModeExited(Mode* exited) override;
    void StopObservingMode();

    Mode* mode = nullptr;
};

} // namespace VARO
