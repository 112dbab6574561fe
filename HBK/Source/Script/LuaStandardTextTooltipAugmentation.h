#pragma once

#include "Script/LuaTooltipAugmentation.h"
#include "UI/StandardTextTooltipAugmentation.h"

namespace VARO {

// A plain-text tooltip made by scripts and layouts ("text", "locText").
// Script class "StandardTextTooltipAugmentation", on the control as "tooltip".
class LuaStandardTextTooltipAugmentation : public LuaTooltipAugmentation
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    // Attaches a new tooltip with empty text to the control.
    void CreateTooltip(Control* control);

    void OnUnbind() override;
    void Load(const XMLDOMNode& node, LoadContext& context) override;

    StandardTextTooltipAugmentation* GetStandardTooltip() const { return standardTooltip.Get(); }

private:
    RefPointer<StandardTextTooltipAugmentation> standardTooltip;
};

} // namespace VARO
