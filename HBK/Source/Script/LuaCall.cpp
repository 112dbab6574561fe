/*
 * Builds a protected Lua call on the stack: the constructor pushes the function, each Push method
 * adds and counts an argument, and Call consumes them once. Without a state every step does
 * nothing.
 */
#include "Script/LuaCall.h"

#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"

namespace VARO {

LuaCall::LuaCall(const LuaPlus::LuaObject& function) : state(function.GetCState())
{
    if (state == nullptr)
        return;
    // The height before the function; with base 4 the function sits at 5, which Call tests as base
    // + 1.
    base = lua_gettop(state);
    function.Push();
}

LuaCall::~LuaCall()
{
    // Drops a prepared call that was never made; after Call the stack is left alone, since results
    // may be on it.
    if (state != nullptr && !called)
        lua_settop(state, base);
}

LuaCall& LuaCall::PushNil()
{
    if (state != nullptr)
    {
        lua_pushnil(state);
        CountArgument();
    }
    return *this;
}

LuaCall& LuaCall::PushBoolean(bool value)
{
    if (state != nullptr)
    {
        lua_pushboolean(state, value ? 1 : 0);
        CountArgument();
    }
    return *this;
}

LuaCall& LuaCall::PushNumber(lua_Number value)
{
    if (state != nullptr)
    {
        lua_pushnumber(state, value);
        CountArgument();
    }
    return *this;
}

LuaCall& LuaCall::PushObject(const LuaPlus::LuaObject& value)
{
    if (state != nullptr)
    {
        // An object without a state is passed as nil, keeping later arguments in position.
        if (value.GetState() != nullptr)
            value.Push();
        else
            lua_pushnil(state);
        CountArgument();
    }
    return *this;
}

bool LuaCall::Call(int resultCount)
{
    if (state == nullptr || called)
        return false;
    called = true;
    if (!lua_isfunction(state, base + 1))
    {
        lua_settop(state, base);
        return false;
    }
    return LuaPCall(state, argumentCount, resultCount);
}

} // namespace VARO
