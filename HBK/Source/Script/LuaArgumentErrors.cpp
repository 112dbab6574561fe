#include "Script/LuaArgumentErrors.h"

#include <cstdlib>
#include <cstring>

namespace VARO {

void LuaArgError(lua_State* state, int argIndex, const char* message)
{
    lua_Debug frame;
    const char* functionName = "?";
    bool calledAsMethod = false;
    if (lua_getstack(state, 0, &frame) != 0 && lua_getinfo(state, "n", &frame) != 0)
    {
        if (frame.name != nullptr)
            functionName = frame.name;
        calledAsMethod = frame.namewhat != nullptr && std::strcmp(frame.namewhat, "method") == 0;
    }
    // A call written with a colon passes self unwritten: the arguments the
    // script wrote count from the first one in parentheses.
    if (calledAsMethod && --argIndex == 0)
        lua_pushfstring(state, "calling '%s' on bad self (%s)", functionName, message);
    else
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
