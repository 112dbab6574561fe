/*
 * Answers script queries about the window's control manager. A query takes the manager from
 * argument 1 through its adapter binding and pushes the results on the Lua stack. Controls and
 * windows go out as the table they are already bound to; without one a table is made on the spot,
 * and nil is pushed if that yields none either.
 */
#include "Script/LuaControlManager.h"

#include "Base/Key.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"
#include "Script/LuaWindow.h"
#include "Script/StringToKey.h"

namespace VARO {

namespace {

ControlManager* CheckManager(lua_State* state)
{
    return LuaCheckAdaptee<LuaControlManager>(state, 1);
}

// The control's table, made on first demand for controls no layout made.
void PushControlObject(lua_State* state, Control* control)
{
    LuaPlus::LuaState* owner = LuaPlus::LuaState::CastState(state);
    LuaPlus::LuaObject table = LuaControl::GetLuaObjectForControl(owner, control);
    if (table.IsNil())
        table = LuaControl::CreateLuaObjectForControl(owner, control);
    if (table.IsNil())
        lua_pushnil(state);
    else
        table.Push();
}

int GetBackground(lua_State* state)
{
    PushControlObject(state, CheckManager(state)->GetBackground());
    return 1;
}

int GetKeyboardFocus(lua_State* state)
{
    Control* focus = CheckManager(state)->GetKeyboardFocus();
    // Having no focused control is an ordinary state and gives nil, so that no table is asked for
    // on behalf of a null control.
    if (focus == nullptr)
        lua_pushnil(state);
    else
        PushControlObject(state, focus);
    return 1;
}

int GetWindow(lua_State* state)
{
    Window* window = CheckManager(state)->GetWindow();
    LuaPlus::LuaState* owner = LuaPlus::LuaState::CastState(state);
    // The lookup comes first so that a window that is bound already keeps its one table.
    LuaPlus::LuaObject table = FindLuaObject(owner, window);
    if (table.IsNil())
        table = LuaWindow::GetLuaObject(owner, window);
    if (table.IsNil())
        lua_pushnil(state);
    else
        table.Push();
    return 1;
}

// Argument 2 as a key name; a value that is no text raises the argument
// error before any object is made.
Key CheckKeyNameArg(lua_State* state)
{
    // lua_isstring also accepts numbers, so the number 5 is looked up as the key name "5".
    if (lua_isstring(state, 2))
        return StringToKey::NameToKey(lua_tostring(state, 2));
    return StringToKey::NameToKey(LuaCheckString(state, 2).ToUTF8().GetData());
}

int IsKeyPressed(lua_State* state)
{
    const ControlManager* manager = CheckManager(state);
    const Key key = CheckKeyNameArg(state);
    const Window* window = manager->GetWindow();
    // Without a window no key counts as pressed. The name has been checked by then, so a wrong
    // argument raises its error either way.
    lua_pushboolean(state, window != nullptr && window->IsKeyPressed(key));
    return 1;
}

int GetModifiers(lua_State* state)
{
    const u32 modifiers = CheckManager(state)->GetModifiers();
    // The results come in the order command, shift, option: with only shift held a script gets
    // false, true, false.
    lua_pushboolean(state, (modifiers & KeyModifierCommand) != 0);
    lua_pushboolean(state, (modifiers & KeyModifierShift) != 0);
    lua_pushboolean(state, (modifiers & KeyModifierOption) != 0);
    return 3;
}

const luaL_Reg controlManagerMethods[] = {
    {"GetBackground", GetBackground}, {"GetKeyboardFocus", GetKeyboardFocus}, {"GetWindow", GetWindow},
    {"IsKeyPressed", IsKeyPressed},   {"GetModifiers", GetModifiers},         {nullptr, nullptr},
};

} // namespace

LuaControlManager::LuaControlManager(ControlManager* manager)
    : AdapterBindableLuaObject<ControlManager>(manager)
{
}

void LuaControlManager::RegisterLuaClass(LuaPlus::LuaState* state)
{
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "ControlManager", "Object", controlManagerMethods);
    MakeLuaClassNotCreatable(classTable);
}

LuaPlus::LuaObject LuaControlManager::GetLuaObject(LuaPlus::LuaState* state, ControlManager* manager)
{
    return GetAdapterLuaObject<LuaControlManager>(state, "ControlManager", manager);
}

} // namespace VARO
