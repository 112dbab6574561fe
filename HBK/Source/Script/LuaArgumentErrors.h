#pragma once

#include <lua.hpp>

namespace VARO {

// Argument errors of the program's own C functions, in Lua's standard form:
// "bad argument #<n> to '<function>' (<message>)"; for a call written with
// a colon the numbers leave self out, and a bad self reads "calling
// '<function>' on bad self (<message>)". Without the caller's position (so
// the error reporter receives nil, nil, 0). They unwind with longjmp and do
// not return.
[[noreturn]] void LuaArgError(lua_State* state, int argIndex, const char* message);
// The message "<expected> expected, got <type of the argument>".
[[noreturn]] void LuaTypeError(lua_State* state, int argIndex, const char* expected);

} // namespace VARO
