#include "Script/LuaMethods.h"

#include "Script/LuaBinding.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"

namespace VARO {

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
    chunk.Append("\nend");
    if (!LuaLoadBuffer(state, chunk.GetData(), chunk.GetLength(), chunk.GetData()))
        return false;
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
        lua_pop(state, 2);
        return false;
    }
    lua_insert(state, -2);
    return LuaPCall(state, 1, resultCount);
}

bool CallBoundLuaMethod(BindableLuaObject* object, const char* name, bool raw, int resultCount)
{
    return CallLuaMethod(GetLuaObject(object), name, raw, resultCount);
}

} // namespace VARO
