#pragma once

#include "Base/Object.h"

namespace LuaPlus {
class LuaObject;
class LuaState;
} // namespace LuaPlus

namespace VARO {

// A native object that can be bound to a Lua table (see LuaBinding.h).
// While bound it knows the state it is bound in and is held by one
// reference of the table's binding.
class BindableLuaObject : public virtual Object
{
public:
    LuaPlus::LuaState* GetLuaState() const { return luaState; }
    void SetLuaState(LuaPlus::LuaState* state) { luaState = state; }

    // Called last when a table is bound to the object.
    virtual void OnBind(const LuaPlus::LuaObject& table);
    // Called when the binding ends, while the state is still set; every
    // binding supplies it (the base's is empty, for derived ones to call).
    virtual void OnUnbind() = 0;

private:
    LuaPlus::LuaState* luaState = nullptr;
};

} // namespace VARO
