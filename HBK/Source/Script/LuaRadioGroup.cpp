/*
 * Keeps one toggle of a group current and shows the control paired with it. Load collects the
 * buttons and observes their toggles; a toggle turned on reaches OnToggledOn, which ends in the
 * same SetCurrent that scripts call. SetCurrent stores the index, applies it to the buttons
 * through ShowCurrent and then raises OnChanged. The changing flag keeps the toggles that
 * ShowCurrent sets from being taken for new choices.
 */
#include "Script/LuaRadioGroup.h"

#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaEvent.h"
#include "Script/LuaToggleControl.h"
#include "Script/LuaValueConversions.h"
#include "UI/Control.h"
#include "UI/ToggleControl.h"

namespace VARO {

namespace {

int CreateRadioGroup(lua_State* state)
{
    // Called for its check alone, before a RefPointer exists that a Lua error would jump past.
    GetUnboundSelf(state);
    const RefPointer<LuaRadioGroup> group = Make<LuaRadioGroup>();
    LuaPlus::LuaObject self(state, 1);
    BindLuaObject(self, group.Get());
    return 0;
}

int SetCurrent(lua_State* state)
{
    LuaRadioGroup* group = LuaRadioGroup::CheckSelf(state, 1);
    // Lua's integer conversion, then the index as the unsigned 32-bit value it is kept as.
    const auto index = static_cast<u32>(static_cast<s64>(luaL_checkinteger(state, 2)));
    group->SetCurrent(index);
    return 0;
}

int GetCurrent(lua_State* state)
{
    lua_pushnumber(state, LuaRadioGroup::CheckSelf(state, 1)->GetCurrent());
    return 1;
}

int GetCount(lua_State* state)
{
    lua_pushnumber(state, LuaRadioGroup::CheckSelf(state, 1)->GetCount());
    return 1;
}

const luaL_Reg radioGroupMethods[] = {
    {"Create", CreateRadioGroup}, {"SetCurrent", SetCurrent}, {"GetCurrent", GetCurrent},
    {"GetCount", GetCount},       {nullptr, nullptr},
};

} // namespace

void LuaRadioGroup::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "RadioGroup", "Layout", radioGroupMethods);
}

LuaRadioGroup* LuaRadioGroup::CheckSelf(lua_State* state, int index)
{
    return LuaCheckBoundObject<LuaRadioGroup>(state, index);
}

void LuaRadioGroup::OnUnbind()
{
    // With the list empty, a toggle that still notifies the group matches no button in
    // OnToggledOn.
    buttons.Clear();
    LuaLayout::OnUnbind();
}

void LuaRadioGroup::FinalRelease()
{
    DisconnectAll();
    ToggleControlObserver::FinalRelease();
}

void LuaRadioGroup::DisconnectAll()
{
    // Each Disconnect shortens the list, so the first entry is taken until none is left.
    while (!GetSubjects().IsEmpty())
        Disconnect(GetSubjects()[0]);
}

void LuaRadioGroup::Load(const XMLDOMNode& node, LoadContext& context)
{
    const RefPointer<LuaRadioGroup> keepAlive(this);
    LuaLayout::Load(node, context);
    // Must precede the loop, which already raises OnChanged for the first button.
    DefineEventHandler(node, "OnChanged", "index", context);
    bool added = false;
    for (const RefPointer<XMLDOMNode>& child : node.GetChildren())
    {
        Button button;
        if (child->GetName() != String("Button") || !ReadButton(*child, context, button))
            continue;
        buttons.Append(button);
        Connect(button.first.Get());
        // Otherwise a click on the current button could turn it off and leave the group without a
        // choice.
        button.first->SetAllowUntoggle(false);
        added = true;
        // Buttons of a further Load are appended, so this holds only for the group's very first
        // one. Its OnChanged handler runs before the later buttons are in the list.
        if (buttons.GetSize() != 1)
            continue;
        if (button.second)
            button.second->SetVisible(true);
        CallBoundLuaEvent(this, "OnChanged", [](LuaCall& call) { call.PushNumber(0); });
    }
    if (added)
        ShowCurrent();
}

bool LuaRadioGroup::ReadButton(const XMLDOMNode& element, LoadContext& context, Button& button) const
{
    String path;
    if (!element.GetAttribute(String("control"), path))
        return false;
    const LuaPlus::LuaObject& scope = context.GetCurrentObject();
    // A value with no binding and one bound to another class both end as null here, and the
    // element is skipped.
    auto* toggleBinding = dynamic_cast<LuaToggleControl*>(GetBoundObject(LuaLookup(scope, path)));
    if (toggleBinding == nullptr || toggleBinding->GetToggle() == nullptr)
        return false;
    button.first = toggleBinding->GetToggle();
    if (element.GetAttribute(String("show"), path))
        button.second = LuaControl::ControlOfValue(LuaLookup(scope, path));
    return true;
}

void LuaRadioGroup::ShowCurrent()
{
    changing = true;
    for (u32 index = 0; index < buttons.GetSize(); ++index)
    {
        const Button& button = buttons[index];
        button.first->SetToggled(index == current);
        if (button.second)
            button.second->SetVisible(index == current);
    }
    changing = false;
}

// Takes an index beyond the last button: none matches, so each toggle is set off and each paired
// control hidden. A script's -1 arrives as 4294967295 and has this effect.
void LuaRadioGroup::SetCurrent(u32 index)
{
    if (index == current)
        return;
    // The OnChanged handler may drop the last other reference to the group.
    const RefPointer<LuaRadioGroup> keepAlive(this);
    current = index;
    ShowCurrent();
    CallBoundLuaEvent(this, "OnChanged", [index](LuaCall& call) { call.PushNumber(index); });
}

void LuaRadioGroup::OnToggledOn(ToggleControl* sender)
{
    if (changing)
        return;
    for (u32 index = 0; index < buttons.GetSize(); ++index)
    {
        if (buttons[index].first.Get() == sender)
        {
            SetCurrent(index);
            // Nothing of the group is touched after SetCurrent, as its handler may have changed
            // the list or released the group.
            return;
        }
    }
}

} // namespace VARO
