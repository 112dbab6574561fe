#pragma once

#include "Base/Types.h"

#include <cstddef>
#include <lua.hpp>

namespace VARO {

// UTF-16 text as a Lua type of its own beside Lua's 8-bit strings: a
// userdata with the metatable of wide strings. Equal texts are one value
// (a weak table interns them), so == and table keys behave as for strings.
// Methods and operators: the library "wstring" (len, sub, byte, char, find,
// rep; the string library's rules for positions, counted in UTF-16 units),
// # for the length, .. with wide strings, strings and numbers, < and <= by
// code unit, and tostring giving UTF-8. The global towstring(value) makes
// one from a string (read as UTF-8), a number or a wide string; nil for
// anything else.

// Adds the metatable, the library "wstring" and the global towstring.
void OpenWideStringLibrary(lua_State* state);

void PushWideString(lua_State* state, const UniChar* units, std::size_t length);
bool IsWideString(lua_State* state, int index);
// The units of the wide string at the index (zero-terminated, valid while
// the value lives) and their count; null when the value is no wide string.
const UniChar* ToWideString(lua_State* state, int index, std::size_t* length);

} // namespace VARO
