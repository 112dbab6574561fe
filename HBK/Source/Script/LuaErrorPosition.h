#pragma once

#include <lua.hpp>
#include <string>

namespace VARO {

// Our Lua core writes an error's position as "<source>:<line>: " and puts
// this character right after it, so that the error reporter can split the
// text. Lua itself does not; these functions add it.
constexpr char kLuaErrorPositionMarker = '\x1F';

// The short source that Lua writes for a chunk of that name.
std::string LuaChunkId(const char* chunkName);

// When the error text at the index begins with the position prefix of the
// chunk, replaces it with the marked text.
void MarkCompileErrorPosition(lua_State* state, int index, const char* chunkName);

// When the error text at the index begins with the position prefix of a
// Lua function on the call stack (an error raised in Lua code, or with a
// level that points at Lua code), replaces it with the marked text. Meant
// for a message handler, which runs on top of the failing call.
void MarkRunErrorPosition(lua_State* state, int index);

} // namespace VARO
