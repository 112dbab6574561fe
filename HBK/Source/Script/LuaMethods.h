#pragma once

#include "Base/AString.h"
#include "Base/String.h"

namespace LuaPlus {
class LuaObject;
}

namespace VARO {

class BindableLuaObject;

// Turns script text (an event handler of a layout file) into the method
// `name` of one table. The chunk is
//   local __obj = ...
//   function __obj:<name>(<arguments>)
//   <code>
//   end
// so the handler's first line is line 3, and the chunk is named by its own
// text. False when it does not compile or run; the error has been reported.
bool DefineLuaMethod(LuaPlus::LuaObject& table, const char* name, const char* arguments, const AString& code);
bool DefineLuaMethodFromString(LuaPlus::LuaObject& table, const char* name, const char* arguments,
                               const String& code);

// When `table` is a table whose member `name` (raw, or through the class
// chain) is not nil, calls it protected with the table as only argument;
// asked results stay on the stack. False without a call otherwise. A member
// that is no function is called all the same, so that the error is reported.
bool CallLuaMethod(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount);
// The same with one boolean argument after the table.
bool CallLuaMethod(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount, bool value);
// The same with two values after the table. Like every call shape it answers
// whether a function was found and ran without error, never what the
// function returned.
bool LuaCallBooleanFunction(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount,
                            const LuaPlus::LuaObject& first, const LuaPlus::LuaObject& second);
// The same with one string argument (UTF-8) after the table.
bool LuaCallStringFunction(const LuaPlus::LuaObject& table, const char* name, bool raw, int resultCount,
                           const String& text);
// CallLuaMethod on the object's bound table: how native events reach
// scripts; a missing handler is no error.
bool CallBoundLuaMethod(BindableLuaObject* object, const char* name, bool raw, int resultCount);

} // namespace VARO
