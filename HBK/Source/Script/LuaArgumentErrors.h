#pragma once

#include <lua.hpp>

namespace VARO {

// Argument errors of the program's own C functions: "bad argument #<n> to
// '<function>' (<message>)", with self counted as argument 1 and, unlike
// Lua's own, without the caller's position (so the error reporter receives
// nil, nil, 0). They unwind with longjmp and do not return.
[[noreturn]] void LuaArgError(lua_State* state, int argIndex, const char* message);
// The message "<expected> expected, got <type of the argument>".
[[noreturn]] void LuaTypeError(lua_State* state, int argIndex, const char* expected);

} // namespace VARO
