#pragma once

#include "Base/RefPointer.h"
#include "Script/LuaControlAugmentation.h"
#include "UI/TooltipAugmentation.h"

namespace VARO {

// Holds a tooltip for scripts (script class "TooltipAugmentation"): they
// attach it to a control, remove it and announce changes. Derived bindings
// make the tooltip. Unbinding only drops the reference: an attached tooltip
// stays on its control, which holds it.
class LuaTooltipAugmentation : public LuaControlAugmentation
{
public:
    static void RegisterLuaClass(LuaPlus::LuaState* state);

    // Reads "clipper", the control the tooltip stays inside.
    void Load(const XMLDOMNode& node, LoadContext& context) override;

    TooltipAugmentation* GetTooltip() const { return tooltip.Get(); }

protected:
    RefPointer<TooltipAugmentation> tooltip;
};

} // namespace VARO
