/*
 * Compiles script text into methods of a table and calls such methods from native code. The calls
 * share one path: PushMethodAndSelf leaves the function and the table on the stack, the caller
 * pushes its further arguments, and LuaPCall is given a count that includes the table.
 */
#include "Script/LuaMethods.h"

#include "Script/LuaBinding.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaValueConversions.h"

namespace VARO {

namespace {

// Pushes the table's member `name` and the table, for a method call; false,
// with nothing pushed, when the table is no table or the member is nil.
bool PushMethodAndSelf(const LuaPlus::LuaObject& table, const char* name, bool raw)
{
    if (!table.IsTable())
        return false;
    lua_State* state = table.GetCState();
    table.Push();
    if (raw)
    {
        lua_pushstring(state, name);
        lua_rawget(state, -2);
    }
    else
    {
        lua_getfield(state, -1, name);
    }
    if (lua_isnil(state, -1))
    {
        // Removes the nil and the table, so a failed lookup leaves the stack as it was.
        lua_pop(state, 2);
        return false;
    }
    // Turns table, function into function, table: a protected call expects the function below its
    // arguments.
    lua_insert(state, -2);
    return true;
}

// A value of another state, or of none, arrives as nil.
void PushOrNilMethods(lua_State* state, const LuaPlus::LuaObject& value)
{
    // Push works on the value's own stack, so a foreign value would leave this one short of the
    // argument count given to LuaPCall.
    if (value.GetCState() == state)
        value.Push();
    else
        lua_pushnil(state);
}

} // namespace

bool DefineLuaMethod(LuaPlus::LuaObject& table, const char* name, const char* arguments, const AString& code)
{
    lua_State* state = table.GetCState();
    if (state == nullptr)
        return false;
    AString chunk("local __obj = ...\nfunction __obj:");
    chunk.Append(name);
    chunk.Append("(");
    chunk.Append(arguments);
    chunk.Append(")\n");
    chunk.Append(code);
    // The line break keeps code that ends in a -- comment from swallowing the closing end.
    chunk.Append("\nend");
    if (!LuaLoadBuffer(state, chunk.GetData(), chunk.GetLength(), chunk.GetData()))
        return false;
    // Loading only compiles. Running the chunk with the table as its single argument is what
    // stores the method.
    table.Push();
    return LuaPCall(state, 1, 0);
}

bool DefineLuaMethodFromString(LuaPlus::LuaObject& table, const char* name, const char* arguments,
                               const String& code)
{
    return DefineLuaMethod(table, name, arguments, code.ToUTF8());
}

bool CallLuaMethod(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount)
{
    if (!PushMethodAndSelf(table, name, raw))
        return false;
    return LuaPCall(table.GetCState(), 1, resultCount);
}

bool CallLuaMethod(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount, bool value)
{
    if (!PushMethodAndSelf(table, name, raw))
        return false;
    lua_pushboolean(table.GetCState(), value ? 1 : 0);
    return LuaPCall(table.GetCState(), 2, resultCount);
}

bool LuaCallBooleanFunction(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount,
                            const LuaPlus::LuaObject& first, const LuaPlus::LuaObject& second)
{
    if (!PushMethodAndSelf(table, name, raw))
        return false;
    PushOrNilMethods(table.GetCState(), first);
    PushOrNilMethods(table.GetCState(), second);
    return LuaPCall(table.GetCState(), 3, resultCount);
}

bool LuaCallStringFunction(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount,
                           const String& text)
{
    if (!PushMethodAndSelf(table, name, raw))
        return false;
    LuaPushString(table.GetCState(), text);
    return LuaPCall(table.GetCState(), 2, resultCount);
}

bool CallBoundLuaMethod(BindableLuaObject* object, const char* name, bool raw, int resultCount)
{
    return CallLuaMethod(GetLuaObject(object), name, raw, resultCount);
}

} // namespace VARO
