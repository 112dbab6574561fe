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
// RegisterLuaClass, then every function of the binding table (ended by a
// null name) stored in the class as a C closure with the given upvalues.
LuaPlus::LuaObject RegisterLuaClass(LuaPlus::LuaState* state, const char* name, const char* baseName,
                                    const luaL_Reg* functions, const LuaPlus::LuaObject* upvalues = nullptr,
                                    int upvalueCount = 0);
// Stores LuaNotCreatable as New and Create of the class: its objects are
// made by native code only, and New in a script gives nil.
void MakeLuaClassNotCreatable(LuaPlus::LuaObject& classTable);
// A new empty instance of the class; Create is not called. Nil when the
// class is not registered.
LuaPlus::LuaObject NewLuaInstance(LuaPlus::LuaState* state, const char* className);

// Does nothing and returns nothing: stored under a method name, it makes the
// method inert.
int LuaNoOp(lua_State* state);
// The New and Create of classes whose objects only native code makes: does
// nothing and returns nothing.
int LuaNotCreatable(lua_State* state);

} // namespace VARO
