#pragma once

#include "Script/LuaObject.h"

#include <lua.hpp>

namespace LuaPlus {
class LuaState;
}

namespace VARO {

// The class model that scripts and native code share. A class is a global
// table C with a table C.classMetatable whose __index is C; a class derived
// from B has B.classMetatable as its metatable, and an instance has
// C.classMetatable as its metatable, so names resolve through the instance,
// C, B and so on up to Object.

// Stores a new class table as the global `name` (replacing any earlier
// value) and returns it.
LuaPlus::LuaObject CreateLuaClass(LuaPlus::LuaState* state, const char* name);
// Makes the table derive from the named global class. A base that is not
// registered leaves the table as it is and is traced.
void SetLuaBaseClass(LuaPlus::LuaObject& table, const char* className);
// CreateLuaClass, then SetLuaBaseClass.
LuaPlus::LuaObject RegisterLuaClass(LuaPlus::LuaState* state, const char* name, const char* baseName);
// A new empty instance of the class; Create is not called. Nil when the
// class is not registered.
LuaPlus::LuaObject NewLuaInstance(LuaPlus::LuaState* state, const char* className);

// Does nothing and returns nothing: stored under a method name, it makes the
// method inert.
int LuaNoOp(lua_State* state);

} // namespace VARO
