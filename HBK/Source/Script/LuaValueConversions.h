#pragma once

#include "Base/String.h"

#include <cstddef>
#include <lua.hpp>

namespace LuaPlus {
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace VARO {

class LuaCall;

// Conversions between Lua values and the program's types. Each operation
// comes for the raw stack and for a LuaState, with the same behaviour.
// 8-bit strings hold UTF-8; a string that is no valid UTF-8 is read byte by
// byte as 8-bit text rather than lost.

// The text of 8-bit string bytes.
String LuaBytesToString(const char* bytes, std::size_t length);

// A wide string, a string or a number (as Lua prints it); any other value
// raises the argument error "string expected, got <type>". Errors unwind
// with longjmp: a caller makes no object with a destructor before these
// checks (a temporary default included).
String LuaCheckString(lua_State* state, int index);
String LuaStateCheckString(LuaPlus::LuaState* state, int index);
// As LuaCheckString; the default for nil or an absent argument.
String LuaOptString(lua_State* state, int index, const String& defaultValue);
String LuaStateOptString(LuaPlus::LuaState* state, int index, const String& defaultValue);
// As LuaCheckString, but empty for any other value.
String LuaToString(lua_State* state, int index);
// A string, wide string or number ("%.14g"); empty otherwise.
String LuaObjectToString(const LuaPlus::LuaObject& object);

void LuaPushString(lua_State* state, const String& text);
void LuaStatePushString(LuaPlus::LuaState* state, const String& text);
void LuaCallPushString(LuaCall& call, const String& text);

// Lua's truth of any value; nil or an absent argument raises the argument
// error "boolean expected, got <type>".
bool LuaCheckBoolean(lua_State* state, int index);
bool LuaStateCheckBoolean(LuaPlus::LuaState* state, int index);
// Lua's truth; the default for nil or an absent argument.
bool LuaOptBoolean(lua_State* state, int index, bool defaultValue);
bool LuaStateOptBoolean(LuaPlus::LuaState* state, int index, bool defaultValue);
// Lua's truth: false for nil, false and an absent argument.
bool LuaStateToBoolean(LuaPlus::LuaState* state, int index);
// A boolean's value; false for nil or an empty object; true otherwise.
bool LuaObjectToBool(const LuaPlus::LuaObject& object);

// The value at a dotted path below the table ("a.b.c"; a part made of
// digits is an integer key); a leading "." starts at the globals. Nil when
// a step finds no table.
LuaPlus::LuaObject LuaLookup(const LuaPlus::LuaObject& table, const String& path);

} // namespace VARO
