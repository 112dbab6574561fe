/*
 * Gives scripts a handle on commands implemented natively. GetLuaObject turns a Command into a
 * script table, and the methods registered here turn the table back into the Command through
 * LuaCommand::GetCommand before forwarding to it. Since that lookup also accepts script commands,
 * these functions work on both kinds.
 */
#include "Script/LuaCommandAdapter.h"

#include "Base/RefPointer.h"
#include "Script/LuaBinding.h"
#include "Script/LuaClasses.h"
#include "Script/LuaCommand.h"
#include "Script/LuaObject.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

int Do(lua_State* state)
{
    Command* command = LuaCommand::GetCommand(state, 1);
    // Running the command may drop other references to it, so one is held until Do returns.
    const RefPointer<Command> keepAlive(command);
    command->Do();
    return 0;
}

int UpdateCommandEnable(lua_State* state)
{
    Command* command = LuaCommand::GetCommand(state, 1);
    const RefPointer<Command> keepAlive(command);
    command->UpdateCommandEnable();
    return 0;
}

int SetEnableCommandAdapter(lua_State* state)
{
    LuaCommand::GetCommand(state, 1)->SetEnable(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetEnableCommandAdapter(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::GetCommand(state, 1)->GetEnable());
    return 1;
}

int GetToggleableCommandAdapter(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::GetCommand(state, 1)->GetToggleable());
    return 1;
}

int GetToggledCommandAdapter(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::GetCommand(state, 1)->GetToggled());
    return 1;
}

int ToggleCommandAdapter(lua_State* state)
{
    Command* command = LuaCommand::GetCommand(state, 1);
    // No argument or nil inverts the current state, so a toggled command becomes untoggled; a
    // boolean sets it outright.
    command->SetToggled(lua_isnoneornil(state, 2) ? !command->GetToggled() : LuaCheckBoolean(state, 2));
    return 0;
}

const luaL_Reg commandAdapterMethods[] = {
    {"Do", Do},
    {"UpdateCommandEnable", UpdateCommandEnable},
    {"SetEnable", SetEnableCommandAdapter},
    {"GetEnable", GetEnableCommandAdapter},
    {"GetToggleable", GetToggleableCommandAdapter},
    {"GetToggled", GetToggledCommandAdapter},
    {"Toggle", ToggleCommandAdapter},
    {"New", LuaNoOp},
    {"Create", LuaNoOp},
    {nullptr, nullptr},
};

} // namespace

LuaCommandAdapter::LuaCommandAdapter(Command* command) : AdapterBindableLuaObject<Command>(command) {}

void LuaCommandAdapter::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "CommandAdapter", "Object").RegisterFunctions(commandAdapterMethods);
}

LuaPlus::LuaObject LuaCommandAdapter::GetLuaObject(LuaPlus::LuaState* state, Command* command)
{
    if (command == nullptr)
        return LuaPlus::LuaObject();
    // An existing table is reused, so fields a script has stored in it are found again.
    LuaPlus::LuaObject table = FindLuaObject(state, command);
    if (!table.IsNil())
        return table;
    // RegisterLuaClass must have run on this state, as NewLuaInstance gives nil for an
    // unregistered class and there would be no table to bind.
    table = NewLuaInstance(state, "CommandAdapter");
    const RefPointer<LuaCommandAdapter> adapter = Make<LuaCommandAdapter>(command);
    // The local reference holds the adapter until the binding is made.
    BindLuaObject(table, adapter.Get());
    return table;
}

} // namespace VARO
