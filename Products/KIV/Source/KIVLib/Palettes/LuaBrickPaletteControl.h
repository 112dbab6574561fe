#pragma once

#include "Script/LuaControl.h"

namespace VARO {

class BrickPaletteControl;

// The script class "BrickPaletteControl" (base "Control"): how many bags the palette shows,
// its search text and clearing its filters. Only native code makes its objects.
class LuaBrickPaletteControl : public LuaControl
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    bool AttachToControl(Control* target, const String& augmentationName) override;
    void DetachFromControl() override;

    // Null while detached or on a control of another class.
    BrickPaletteControl* GetPaletteControl() const { return paletteControl; }

private:
    BrickPaletteControl* paletteControl = nullptr;
};

} // namespace VARO
