/*
 * Lets Lua scripts and XML layouts make a tooltip with a plain and an extended text. The Lua
 * functions check their arguments and forward to the binding object, which holds the native
 * tooltip, while Load feeds the same setters from layout attributes. Both setters do nothing until
 * CreateTooltip has run.
 */
#include "KIVLib/Widgets/LuaExtendedTextTooltipAugmentation.h"

#include "KIVLib/Widgets/LuaOptionalControlArgument.h"
#include "Resources/LocalizedString.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

int Create(lua_State* state)
{
    Control* control = CheckCreateArgumentsWithOptionalControl(state);
    const RefPointer<LuaExtendedTextTooltipAugmentation> binding = Make<LuaExtendedTextTooltipAugmentation>();
    LuaControlAugmentation::BindSelf(state, binding.Get());
    binding->CreateTooltip(control);
    return 0;
}

int SetText(lua_State* state)
{
    LuaExtendedTextTooltipAugmentation* binding =
        LuaCheckBoundObject<LuaExtendedTextTooltipAugmentation>(state, 1);
    binding->SetText(LuaCheckString(state, 2));
    return 0;
}

int SetLocText(lua_State* state)
{
    LuaExtendedTextTooltipAugmentation* binding =
        LuaCheckBoundObject<LuaExtendedTextTooltipAugmentation>(state, 1);
    binding->SetLocText(LuaCheckString(state, 2));
    return 0;
}

const luaL_Reg extendedTextTooltipAugmentationMethods[] = {
    {"Create", Create},
    {"SetText", SetText},
    {"SetLocText", SetLocText},
    {nullptr, nullptr},
};

} // namespace

void LuaExtendedTextTooltipAugmentation::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "ExtendedTextTooltipAugmentation", "TooltipAugmentation",
                           extendedTextTooltipAugmentationMethods);
}

void LuaExtendedTextTooltipAugmentation::CreateTooltip(Control* control)
{
    extendedTooltip = Make<ExtendedTextTooltipAugmentation>(nullptr, String(), String());
    // The inherited pointer names the same object, so that base-class code works on this tooltip
    // too.
    tooltip = extendedTooltip.Get();
    if (control)
        extendedTooltip->Attach(control);
}

void LuaExtendedTextTooltipAugmentation::SetText(const String& text)
{
    if (extendedTooltip)
        extendedTooltip->SetTexts(text, text);
}

void LuaExtendedTextTooltipAugmentation::SetLocText(const String& key)
{
    if (!extendedTooltip)
        return;
    // Key "Foo" gives the plain text of "Foo" and the extended text of "FooExtended".
    String extendedKey(key);
    extendedKey.Append("Extended");
    extendedTooltip->SetTexts(LocalizedString(key).GetText(), LocalizedString(extendedKey).GetText());
}

void LuaExtendedTextTooltipAugmentation::OnUnbind()
{
    // Both references must go; afterwards the setters do nothing and GetExtendedTooltip returns
    // null.
    tooltip = nullptr;
    extendedTooltip = nullptr;
}

void LuaExtendedTextTooltipAugmentation::Load(const XMLDOMNode& node, LoadContext& context)
{
    // Keeps this object alive to the end of the call, even if loading drops the last other
    // reference.
    const RefPointer<LuaExtendedTextTooltipAugmentation> keepAlive(this);
    LuaTooltipAugmentation::Load(node, context);
    String value;
    if (node.GetAttribute("text", value))
        SetText(value);
    // Read after "text", so the localized texts win when a node has both attributes.
    if (node.GetAttribute("locText", value))
        SetLocText(value);
}

} // namespace VARO
