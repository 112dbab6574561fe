/*
 * Makes a plain-text tooltip from a script or a layout. Create binds a new object to the script's
 * table and then has it build and attach the native tooltip, whose text SetText, SetLocText and
 * Load write. Both this class and its base keep a pointer to that tooltip; they are set together
 * and cleared together on unbinding.
 */
#include "Script/LuaStandardTextTooltipAugmentation.h"

#include "Resources/LocalizedString.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

int CreateStandardTextTooltipAugmentation(lua_State* state)
{
    Control* control = LuaControlAugmentation::CheckCreateArguments(state);
    const RefPointer<LuaStandardTextTooltipAugmentation> binding = Make<LuaStandardTextTooltipAugmentation>();
    LuaControlAugmentation::BindSelf(state, binding.Get());
    binding->CreateTooltip(control);
    return 0;
}

int SetTextStandardTextTooltipAugmentation(lua_State* state)
{
    LuaStandardTextTooltipAugmentation* binding =
        LuaCheckBoundObject<LuaStandardTextTooltipAugmentation>(state, 1);
    const String text = LuaCheckString(state, 2);
    if (StandardTextTooltipAugmentation* tooltip = binding->GetStandardTooltip())
        tooltip->SetText(text);
    return 0;
}

int SetLocTextStandardTextTooltipAugmentation(lua_State* state)
{
    LuaStandardTextTooltipAugmentation* binding =
        LuaCheckBoundObject<LuaStandardTextTooltipAugmentation>(state, 1);
    const String key = LuaCheckString(state, 2);
    // The key is resolved here, once, and the tooltip gets only the finished text.
    if (StandardTextTooltipAugmentation* tooltip = binding->GetStandardTooltip())
        tooltip->SetText(LocalizedString(key).GetText());
    return 0;
}

const luaL_Reg standardTextTooltipAugmentationMethods[] = {
    {"Create", CreateStandardTextTooltipAugmentation},
    {"SetText", SetTextStandardTextTooltipAugmentation},
    {"SetLocText", SetLocTextStandardTextTooltipAugmentation},
    {nullptr, nullptr},
};

} // namespace

void LuaStandardTextTooltipAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "StandardTextTooltipAugmentation", "TooltipAugmentation",
                           standardTextTooltipAugmentationMethods);
}

void LuaStandardTextTooltipAugmentation::CreateTooltip(Control* control)
{
    standardTooltip = Make<StandardTextTooltipAugmentation>(nullptr, String());
    tooltip = standardTooltip.Get();
    // Attached last, so whatever attaching sets off already finds both members filled in.
    standardTooltip->Attach(control);
}

void LuaStandardTextTooltipAugmentation::OnUnbind()
{
    tooltip = nullptr;
    standardTooltip = nullptr;
}

void LuaStandardTextTooltipAugmentation::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Members are still used after the base Load, so the object must outlast it.
    const RefPointer<LuaStandardTextTooltipAugmentation> keepAlive(this);
    LuaTooltipAugmentation::Load(node, context);
    String value;
    if (!standardTooltip)
        return;
    if (node.GetAttribute("text", value))
        standardTooltip->SetText(value);
    // Read after "text", so when a node has both attributes the localized text wins.
    if (node.GetAttribute("locText", value))
        standardTooltip->SetText(LocalizedString(value).GetText());
}

} // namespace VARO
