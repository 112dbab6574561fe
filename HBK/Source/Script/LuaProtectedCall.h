#pragma once

#include "Base/Types.h"

#include <cstddef>
#include <lua.hpp>

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// Every call of native code into script code goes through these, so that a
// script error never escapes into native code: each compile or run error is
// reported once to the script function _ERRORREPORTER(message, source, line).

// Calls the function below its arguments in protected mode with
// LuaErrorHandler as message handler. On success the results (all of them
// for LUA_MULTRET) replace the function and its arguments; on failure the
// stack is cut back to just below the function.
bool LuaPCall(LuaPlus::LuaState* state, int argumentCount, int resultCount);
bool LuaPCall(lua_State* state, int argumentCount, int resultCount);

// The message handler: marks the error's position and reports it; returns
// no value.
int LuaErrorHandler(lua_State* state);

// Splits the error text on top of the stack at the position marker into
// message, source and line and calls _ERRORREPORTER with them (nil, nil, 0
// for a text without marker or a value that is no string). The reporter runs
// protected: an error in it is dropped. Nothing happens when _ERRORREPORTER
// is no function. Leaves the stack as it was.
void ReportLuaError(LuaPlus::LuaState* state);
void ReportLuaError(lua_State* state);

// Compiles Lua text and leaves the function on the stack. On a compile
// error reports it, leaves nothing and returns false. Precompiled chunks
// (a buffer that begins with Lua's escape byte) are refused the same way:
// Lua does not verify them. A null chunk name reads as "?".
bool LuaLoadBuffer(LuaPlus::LuaState* state, const char* buffer, std::size_t length, const char* chunkName);
bool LuaLoadBuffer(lua_State* state, const char* buffer, std::size_t length, const char* chunkName);
// The same for UTF-16 text (length in units), compiled as its UTF-8 form.
bool LuaLoadWideBuffer(LuaPlus::LuaState* state, const UniChar* text, std::size_t length,
                       const char* chunkName);
// A zero-terminated text, named by itself.
bool LuaLoadString(LuaPlus::LuaState* state, const char* text);
// LuaLoadString, then LuaPCall without arguments and with all results, which
// stay on the stack.
bool LuaDoString(LuaPlus::LuaState* state, const char* text);

// The panic function of every state: traces "PANIC: unprotected error in
// call to Lua API (<error>)"; Lua then ends the process.
int LuaPanicHandler(lua_State* state);

} // namespace VARO
