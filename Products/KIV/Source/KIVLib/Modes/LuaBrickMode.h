#pragma once

#include "KIVLib/Modes/LuaMode.h"

namespace VARO {

class BrickMode;

// A brick mode's script object, class "BrickMode" (base "Mode"): adds its client and
// toolbar controls.
class LuaBrickMode : public LuaMode
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    // Null while detached or on a mode that is no brick mode.
    BrickMode* GetBrickMode() const { return brickMode; }

private:
    BrickMode* brickMode = nullptr;
};

} // namespace VARO
