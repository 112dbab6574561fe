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

int SetEnable(lua_State* state)
{
    LuaCommand::GetCommand(state, 1)->SetEnable(LuaOptBoolean(state, 2, true));
    return 0;
}

int GetEnable(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::GetCommand(state, 1)->GetEnable());
    return 1;
}

int GetToggleable(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::GetCommand(state, 1)->GetToggleable());
    return 1;
}

int GetToggled(lua_State* state)
{
    lua_pushboolean(state, LuaCommand::GetCommand(state, 1)->GetToggled());
    return 1;
}

int Toggle(lua_State* state)
{
    Command* command = LuaCommand::GetCommand(state, 1);
    command->SetToggled(lua_isnoneornil(state, 2) ? !command->GetToggled() : LuaCheckBoolean(state, 2));
    return 0;
}

const luaL_Reg methods[] = {
    {"Do", Do},
    {"UpdateCommandEnable", UpdateCommandEnable},
    {"SetEnable", SetEnable},
    {"GetEnable", GetEnable},
    {"GetToggleable", GetToggleable},
    {"GetToggled", GetToggled},
    {"Toggle", Toggle},
    {"New", LuaNoOp},
    {"Create", LuaNoOp},
    {nullptr, nullptr},
};

} // namespace

LuaCommandAdapter::LuaCommandAdapter(Command* command) : AdapterBindableLuaObject<Command>(command) {}

void LuaCommandAdapter::RegisterLuaClass(LuaPlus::LuaState* state)
{
    VARO::RegisterLuaClass(state, "CommandAdapter", "Object").RegisterFunctions(methods);
}

LuaPlus::LuaObject LuaCommandAdapter::GetLuaObject(LuaPlus::LuaState* state, Command* command)
{
    if (command == nullptr)
        return LuaPlus::LuaObject();
    LuaPlus::LuaObject table = FindLuaObject(state, command);
    if (!table.IsNil())
        return table;
    table = NewLuaInstance(state, "CommandAdapter");
    const RefPointer<LuaCommandAdapter> adapter = Make<LuaCommandAdapter>(command);
    BindLuaObject(table, adapter.Get());
    return table;
}

} // namespace VARO
