#pragma once

#include "Script/BindableLuaObject.h"
#include "Script/LuaObject.h"

#include <lua.hpp>
#include <typeinfo>

namespace LuaPlus {
class LuaState;
}

namespace VARO {


// Binding a native object to a Lua table. The table owns the object: its
// field __object holds a box (a userdata with the registry's
// _GarbageCollector as metatable) with the object's address, and the
// binding holds one reference. The registry's objectMap maps native
// addresses to tables with weak values, so native code finds a table only
// while scripts keep it. The object is unbound once: by Destroy(), which
// disarms the box, or by the box's __gc when table and box are collected.
//
// Functions that raise Lua errors (argument checks) unwind with longjmp:
// a C function calls them before it makes any object with a destructor.

void BindLuaObject(LuaPlus::LuaObject& table, BindableLuaObject* object);
void UnbindLuaObject(const LuaPlus::LuaObject& value);
// Destroy of Object and __gc of the boxes: unbinds argument 1.
int LuaDestroyObject(lua_State* state);

// The object bound to a table, held by a box, or the address of a light
// userdata; null for anything else (also for a userdata that is no box).
BindableLuaObject* GetBoundObject(const LuaPlus::LuaObject& value);
BindableLuaObject* GetBoundObject(lua_State* state, int index);

// Argument 1 of the running C function, a table without a bound object;
// otherwise raises an argument error: "should be a table" or "already have
// a C++ object bound".
LuaPlus::LuaObject GetUnboundSelf(lua_State* state);
LuaPlus::LuaObject GetUnboundSelf(LuaPlus::LuaState* state);

// The table bound to the object; nil when unbound or when its table is gone.
LuaPlus::LuaObject GetLuaObject(BindableLuaObject* object);
// The table entered for a native address; nil when there is none.
LuaPlus::LuaObject FindLuaObject(LuaPlus::LuaState* state, void* native);
void AddToObjectMap(const LuaPlus::LuaObject& table, void* key);
void RemoveFromObjectMap(LuaPlus::LuaState* state, void* key);
// Keeps the entry when it is a table bound to an object other than keeper.
void RemoveFromObjectMap(LuaPlus::LuaState* state, void* key, const BindableLuaObject* keeper);

// Raises the argument error "<expected> expected, got <got>", the got name
// being "unbound Lua object" when null. Does not return.
[[noreturn]] void LuaArgTypeError(lua_State* state, int argIndex, const char* got, const char* expected);

// The bound object of argument `index` as a T; otherwise raises the
// argument error with the compiler's type names of T and of what is bound.
template <class T> T* LuaCheckBoundObject(lua_State* state, int index)
{
    BindableLuaObject* bound = GetBoundObject(state, index);
    T* object = dynamic_cast<T*>(bound);
    if (object == nullptr)
        LuaArgTypeError(state, index, bound != nullptr ? typeid(*bound).name() : nullptr, typeid(T).name());
    return object;
}

// The native object that argument `index` stands for: `getNative` of its
// bound object as a Binding (an adaptee, a binding's typed control). When
// the argument is bound to no Binding or getNative gives null, raises the
// argument error naming Native as the expected type.
template <class Native, class Binding, class GetNative>
Native* LuaCheckBoundNative(lua_State* state, int index, GetNative getNative)
{
    BindableLuaObject* bound = GetBoundObject(state, index);
    Binding* binding = dynamic_cast<Binding*>(bound);
    Native* native = binding != nullptr ? getNative(*binding) : nullptr;
    if (native == nullptr)
        LuaArgTypeError(state, index, bound != nullptr ? typeid(*bound).name() : nullptr,
                        typeid(Native).name());
    return native;
}

} // namespace VARO
