/*
 * Gives scripts three calls that act on the tooltip a binding holds, and lets the layout limit
 * that tooltip to the bounds of a control. The calls do nothing when the binding holds no tooltip.
 */
#include "Script/LuaTooltipAugmentation.h"

#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

int SetTooltip(lua_State* state)
{
    // Both arguments are checked before the tooltip is touched.
    LuaTooltipAugmentation* binding = LuaCheckBoundObject<LuaTooltipAugmentation>(state, 1);
    Control* control = LuaControl::CheckBoundControlArg(state, 2);
    if (TooltipAugmentation* tooltip = binding->GetTooltip())
        tooltip->Attach(control);
    return 0;
}

int RemoveTooltip(lua_State* state)
{
    if (TooltipAugmentation* tooltip = LuaCheckBoundObject<LuaTooltipAugmentation>(state, 1)->GetTooltip())
        tooltip->Remove();
    return 0;
}

int TooltipChanged(lua_State* state)
{
    if (TooltipAugmentation* tooltip = LuaCheckBoundObject<LuaTooltipAugmentation>(state, 1)->GetTooltip())
        tooltip->OnTooltipChanged();
    return 0;
}

const luaL_Reg tooltipAugmentationMethods[] = {
    {"SetTooltip", SetTooltip},
    {"RemoveTooltip", RemoveTooltip},
    {"TooltipChanged", TooltipChanged},
    {nullptr, nullptr},
};

} // namespace

void LuaTooltipAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "TooltipAugmentation", "ControlAugmentation", tooltipAugmentationMethods);
}

void LuaTooltipAugmentation::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaTooltipAugmentation> keepAlive(this);
    LuaLayout::Load(node, context);
    String path;
    // The attribute is a dotted path looked up from the context's current object, or from the
    // globals with a leading dot; without it the bounds stay as they are.
    if (tooltip && node.GetAttribute("clipper", path))
        tooltip->SetBoundsControl(LuaControl::ControlOfValue(LuaLookup(context.GetCurrentObject(), path)));
}

} // namespace VARO
