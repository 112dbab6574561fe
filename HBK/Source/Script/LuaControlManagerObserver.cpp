/*
 * Passes the control manager's events on to the methods of the same names in the bound Lua table.
 * An event goes through CallManagerEvent, which looks the method up, pushes the table as self,
 * lets the caller's function push the arguments and makes a call that expects no results.
 * Registration stores the manager as a light userdata upvalue, which FindRelaySubject reads back;
 * Lua doesn't own it, so the manager must outlive the use of these functions.
 */
#include "Script/LuaControlManagerObserver.h"

#include "Script/LuaCall.h"
#include "Script/LuaClasses.h"
#include "Script/LuaControl.h"
#include "Script/LuaState.h"
#include "Script/StringToKey.h"
#include "UI/ControlManager.h"

namespace VARO {

namespace {

// IsModal answers for the manager whatever self is.
int IsModal(lua_State* state)
{
    const ControlManager* manager = LuaControlManagerObserver::FindRelaySubject(state);
    lua_pushboolean(state, manager != nullptr && manager->GetModalControl() != nullptr);
    return 1;
}

const luaL_Reg modalFunction[] = {
    {"IsModal", IsModal},
    {nullptr, nullptr},
};

// The table's method `name` called protected with the pushed arguments;
// nothing when the table or the method is missing.
template <class PushArguments>
void CallManagerEvent(BindableLuaObject* observer, const char* name, PushArguments pushArguments)
{
    const LuaPlus::LuaObject table = GetLuaObject(observer);
    if (!table.IsTable())
        return;
    const LuaPlus::LuaObject method = table.GetByName(name);
    if (method.IsNil())
        return;
    // The method may destroy the table, and with it the observer.
    const RefPointer<Object> keepAlive(observer);
    LuaCall call(method);
    // The table goes first, so the method receives it as self and the event's values from its
    // second parameter on.
    call.PushObject(table);
    pushArguments(call);
    call.Call(0);
}

void PushKeyName(LuaCall& call, KeyCode key)
{
    const char* name = StringToKey::KeyToName(key);
    if (name == nullptr)
    {
        // A key without a name still takes its place as nil, so that the modifiers after it keep
        // their position.
        call.PushNil();
        return;
    }
    lua_pushstring(call.GetCState(), name);
    // The name was pushed straight onto the Lua stack, not through the call's own Push methods, so
    // it has to be counted separately.
    call.CountArgument();
}

} // namespace

void LuaControlManagerObserver::RegisterLuaClass(LuaPlus::LuaState* state, ControlManager* manager)
{
    lua_pushlightuserdata(state->GetCState(), manager);
    const LuaPlus::LuaObject upvalue(state->GetCState(), -1);
    lua_pop(state->GetCState(), 1);
    LuaPlus::LuaObject classTable =
        VARO::RegisterLuaClass(state, "ControlManagerObserver", "Object", relayFunctions, &upvalue, 1);
    // IsModal gets the same upvalue at the same index, because FindRelaySubject reads index 1
    // whichever function is running.
    classTable.RegisterFunctions(modalFunction, &upvalue, 1);
}

ControlManager* LuaControlManagerObserver::FindRelaySubject(lua_State* state)
{
    // The upvalue index refers to the C function being run, so this works only inside functions
    // registered with the manager as first upvalue.
    return static_cast<ControlManager*>(lua_touserdata(state, lua_upvalueindex(1)));
}

void LuaControlManagerObserver::OnManagerKeyPressed(KeyCode key, u32 modifiers, bool repeat)
{
    CallManagerEvent(this, "OnManagerKeyPressed", [&](LuaCall& call) {
        PushKeyName(call, key);
        call.PushNumber(modifiers).PushBoolean(repeat);
    });
}

void LuaControlManagerObserver::OnManagerKeyReleased(KeyCode key, u32 modifiers)
{
    CallManagerEvent(this, "OnManagerKeyReleased", [&](LuaCall& call) {
        PushKeyName(call, key);
        call.PushNumber(modifiers);
    });
}

void LuaControlManagerObserver::OnManagerModalControl(bool modal, Control* control)
{
    // No table is made here for a control without a binding; the method then gets an empty object
    // in its place.
    const RefPointer<LuaControl> binding = LuaControl::FindForControl(control);
    const LuaPlus::LuaObject controlTable = binding ? GetLuaObject(binding.Get()) : LuaPlus::LuaObject();
    CallManagerEvent(this, "OnManagerModalControl",
                     [&](LuaCall& call) { call.PushBoolean(modal).PushObject(controlTable); });
}

void LuaControlManagerObserver::OnManagerWindowKeyboardFocusChanged(bool hasFocus, u32 modifiers)
{
    CallManagerEvent(this, "OnManagerWindowKeyboardFocusChanged",
                     [&](LuaCall& call) { call.PushBoolean(hasFocus).PushNumber(modifiers); });
}

void LuaControlManagerObserver::OnManagerWindowEnterMenuLoop()
{
    CallManagerEvent(this, "OnManagerWindowEnterMenuLoop", [](LuaCall&) {});
}

void LuaControlManagerObserver::OnManagerWindowExitMenuLoop()
{
    CallManagerEvent(this, "OnManagerWindowExitMenuLoop", [](LuaCall&) {});
}

} // namespace VARO
