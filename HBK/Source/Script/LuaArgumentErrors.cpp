#include "Script/LuaArgumentErrors.h"

#include <cstdlib>

namespace VARO {

void LuaArgError(lua_State* state, int argIndex, const char* message)
{
    lua_Debug frame;
    const char* functionName = "?";
    if (lua_getstack(state, 0, &frame) != 0 && lua_getinfo(state, "n", &frame) != 0 && frame.name != nullptr)
        functionName = frame.name;
    lua_pushfstring(state, "bad argument #%d to '%s' (%s)", argIndex, functionName, message);
    lua_error(state);
    std::abort();
}

void LuaTypeError(lua_State* state, int argIndex, const char* expected)
{
    lua_pushfstring(state, "%s expected, got %s", expected, luaL_typename(state, argIndex));
    LuaArgError(state, argIndex, lua_tostring(state, -1));
}

} // namespace VARO
