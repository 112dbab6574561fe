/*
 * Backs the script class Command with native command objects. New, written in Lua, makes the table
 * and calls Create, which binds a fresh LuaCommand to it; the other C methods then reach that
 * object through CheckSelf. Calls also go the other way: the native Do and UpdateCommandEnable
 * look up the bound table and run its Do or UpdateEnable, so a script sets the behaviour by
 * defining its own versions.
 */
#include "Script/LuaCommand.h"

#include "Base/RefPointer.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommandAdapter.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaValueConversions.h"

#include <typeinfo>

namespace VARO {

namespace {

constexpr const char* kCommandSource = R"lua(
function Command:New(enabled, toggleable)
    local new_inst = {}
    setmetatable(new_inst, self.classMetatable)
    new_inst:Create(enabled, toggleable)
    return new_inst
end

function Command:Do()
end

function Command:UpdateEnable()
    self:SetEnable(true)
end
)lua";

int CreateCommand(lua_State* state)
{
    LuaPlus::LuaObject self = GetUnboundSelf(state);
    // Missing flags count as false. The local reference holds the new command until the table is
    // bound to it.
    const RefPointer<LuaCommand> command(
        new LuaCommand(LuaOptBoolean(state, 2, false), LuaOptBoolean(state, 3, false)));
    BindLuaObject(self, command.Get());
    return 0;
}

int SetEnable(lua_State* state)
{
    LuaCommand::CheckSelf(state, 1)->SetEnable(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetEnable(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::CheckSelf(state, 1)->GetEnable());
    return 1;
}

int GetToggleable(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::CheckSelf(state, 1)->GetToggleable());
    return 1;
}

int GetToggled(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::CheckSelf(state, 1)->GetToggled());
    return 1;
}

int Toggle(lua_State* state)
{
    LuaCommand* command = LuaCommand::CheckSelf(state, 1);
    // Without an argument, or with nil, the flag flips; otherwise it takes the given boolean.
    command->SetToggled(lua_isnoneornil(state, 2) ? !command->GetToggled() : LuaCheckBoolean(state, 2));
    return 0;
}

const luaL_Reg commandMethods[] = {
    {"Create", CreateCommand},  {"SetEnable", SetEnable},
    {"GetEnable", GetEnable},   {"GetToggleable", GetToggleable},
    {"GetToggled", GetToggled}, {"Toggle", Toggle},
    {nullptr, nullptr},
};

} // namespace

LuaCommand::LuaCommand(bool enabled, bool toggleable) : Command(enabled, toggleable) {}

void LuaCommand::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "Command", "Object").RegisterFunctions(commandMethods);
    LuaDoString(state, kCommandSource);
}

Command* LuaCommand::GetCommand(lua_State* state, int index)
{
    BindableLuaObject* bound = GetBoundObject(state, index);
    // The adapter is tried first, so that the native command it stands for is returned; an adapter
    // without an adaptee falls through to the test below.
    if (LuaCommandAdapter* adapter = dynamic_cast<LuaCommandAdapter*>(bound))
    {
        if (adapter->GetAdaptee() != nullptr)
            return adapter->GetAdaptee();
    }
    if (Command* command = dynamic_cast<Command*>(bound))
        return command;
    LuaArgTypeError(state, index, bound != nullptr ? typeid(*bound).name() : nullptr, typeid(Command).name());
}

LuaCommand* LuaCommand::CheckSelf(lua_State* state, int index)
{
    return LuaCheckBoundObject<LuaCommand>(state, index);
}

void LuaCommand::Do()
{
    CallScriptMethod("Do");
}

void LuaCommand::UpdateCommandEnable()
{
    CallScriptMethod("UpdateEnable");
}

void LuaCommand::OnUnbind()
{
    SetEnable(false);
}

void LuaCommand::CallScriptMethod(const char* name)
{
    const bool toggled = GetToggled();
    const LuaPlus::LuaObject table = GetLuaObject(this);
    // Once the binding has ended there is no table, and the call is dropped.
    if (!table.IsTable())
        return;
    lua_State* state = table.GetCState();
    table.Push();
    lua_getfield(state, -1, name);
    // A missing method is no error; the nil and the table both come off the stack.
    if (lua_isnil(state, -1))
    {
        lua_pop(state, 2);
        return;
    }
    // Puts the method below the table, as the call expects: table, method becomes method, table,
    // and the flag follows as the second argument.
    lua_insert(state, -2);
    lua_pushinteger(state, toggled ? 1 : 0);
    // The script may destroy the table, and with it the last reference.
    const RefPointer<LuaCommand> keepAlive(this);
    LuaPCall(state, 2, 0);
}

} // namespace VARO
