/*
 * Builds script classes as global tables and makes instances of them from native code.
 * CreateLuaClass lays down the table and its classMetatable, SetLuaBaseClass links it to a base,
 * and both RegisterLuaClass overloads run these two in that order. A base must be registered
 * before the classes derived from it, since the link is made by looking the base up at that
 * moment.
 */
#include "Script/LuaClasses.h"

#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Script/LuaState.h"

namespace VARO {

namespace {

constexpr const char* kClassMetatable = "classMetatable";

// The classMetatable of a registered global class, or nil.
LuaPlus::LuaObject FindClassMetatable(LuaPlus::LuaState* state, const char* className)
{
    // The raw read skips metatables, so a table lacking its own classMetatable gives nil instead
    // of the one inherited from its base.
    return state->GetGlobal(className).RawGetByName(kClassMetatable);
}

} // namespace

LuaPlus::LuaObject CreateLuaClass(LuaPlus::LuaState* state, const char* name)
{
    LuaPlus::LuaObject globals = state->GetGlobals();
    LuaPlus::LuaObject classTable = globals.CreateTable(name);
    LuaPlus::LuaObject classMetatable = classTable.CreateTable(kClassMetatable);
    classMetatable.SetObject("__index", classTable);
    return classTable;
}

void SetLuaBaseClass(LuaPlus::LuaObject& table, const char* className)
{
    LuaPlus::LuaState* state = table.GetState();
    const LuaPlus::LuaObject baseMetatable =
        state != nullptr ? FindClassMetatable(state, className) : LuaPlus::LuaObject();
    if (!baseMetatable.IsTable())
    {
        String text("Lua class base is not registered: ");
        text += className;
        Trace(text, true);
        return;
    }
    table.SetMetaTable(baseMetatable);
}

LuaPlus::LuaObject RegisterLuaClass(LuaPlus::LuaState* state, const char* name, const char* baseName)
{
    LuaPlus::LuaObject classTable = CreateLuaClass(state, name);
    // The class table is returned even when the base was not found; it then resolves nothing but
    // its own names.
    SetLuaBaseClass(classTable, baseName);
    return classTable;
}

LuaPlus::LuaObject RegisterLuaClass(LuaPlus::LuaState* state, const char* name, const char* baseName,
                                    const luaL_Reg* functions, const LuaPlus::LuaObject* upvalues,
                                    int upvalueCount)
{
    LuaPlus::LuaObject classTable = RegisterLuaClass(state, name, baseName);
    if (functions != nullptr)
        classTable.RegisterFunctions(functions, upvalues, upvalueCount);
    return classTable;
}

void MakeLuaClassNotCreatable(LuaPlus::LuaObject& classTable)
{
    classTable.SetCFunction("New", LuaNotCreatable);
    classTable.SetCFunction("Create", LuaNotCreatable);
}

LuaPlus::LuaObject NewLuaInstance(LuaPlus::LuaState* state, const char* className)
{
    const LuaPlus::LuaObject classMetatable = FindClassMetatable(state, className);
    // Tested before the table is made, so an unknown class never yields an instance without a
    // metatable.
    if (!classMetatable.IsTable())
        return LuaPlus::LuaObject();
    LuaPlus::LuaObject instance;
    instance.AssignNewTable(state);
    instance.SetMetaTable(classMetatable);
    return instance;
}

int LuaNoOp(lua_State* /*state*/)
{
    return 0;
}

int LuaNotCreatable(lua_State* /*state*/)
{
    return 0;
}

} // namespace VARO
