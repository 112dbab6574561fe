#pragma once

#include <lua.hpp>

namespace VARO {

// The script globals that every state has (registered by CreateLuaState).

// Trace(value): the debug trace; converts its argument as ReleaseTrace does
// and writes nothing.
int LuaTrace(lua_State* state);
// ReleaseTrace(value): writes a number, string or wide string to the trace
// log with the elapsed time; any other value writes "Cannot coerce type for
// Trace().".
int LuaReleaseTrace(lua_State* state);
// The default _ERRORREPORTER(message, source, line): traces
// "<Lua error> source: '<source>', line: <line>, caused: <message>".
int LuaErrorReporter(lua_State* state);

} // namespace VARO
