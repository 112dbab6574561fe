/*
 * Script functions that turn Lua arguments into text and, except for LuaTrace, write it to the
 * trace log.
 */
#include "Script/LuaTraceFunctions.h"

#include "Base/String.h"
#include "Base/TraceHook.h"
#include "Script/LuaValueConversions.h"
#include "Script/LuaWideString.h"

namespace VARO {

namespace {

String TraceText(lua_State* state)
{
    if (IsWideString(state, 1) || lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNUMBER)
        return LuaToString(state, 1);
    return String("Cannot coerce type for Trace().");
}

} // namespace

int LuaTrace(lua_State* state)
{
    TraceText(state);
    return 0;
}

int LuaReleaseTrace(lua_State* state)
{
    Trace(TraceText(state), true);
    return 0;
}

int LuaErrorReporter(lua_State* state)
{
    // Arguments arrive as message, source, line but are printed as source, line, message; a
    // message that is no text prints as empty and a line that is no number as 0.
    String line("<Lua error> source: '");
    line += LuaToString(state, 2);
    line += "', line: ";
    line.Append(static_cast<u32>(lua_tointeger(state, 3)));
    line += ", caused: ";
    line += LuaToString(state, 1);
    Trace(line, true);
    return 0;
}

} // namespace VARO
