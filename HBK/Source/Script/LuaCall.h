#pragma once

#include <lua.hpp>

namespace LuaPlus {
class LuaObject;
}

namespace VARO {

// A protected call of a script function prepared argument by argument:
//   LuaCall call(function);
//   call.PushBoolean(true);
//   call.Call(0);
// Nothing is called when the function is no function; the pushed arguments
// are dropped then.
class LuaCall
{
public:
    explicit LuaCall(const LuaPlus::LuaObject& function);
    ~LuaCall();
    LuaCall(const LuaCall&) = delete;
    LuaCall& operator=(const LuaCall&) = delete;

    lua_State* GetCState() const { return state; }
    // For arguments pushed directly onto the stack.
    void CountArgument() { ++argumentCount; }

    LuaCall& PushNil();
    LuaCall& PushBoolean(bool value);
    LuaCall& PushNumber(lua_Number value);
    LuaCall& PushObject(const LuaPlus::LuaObject& value);

    // Calls through LuaPCall; the results stay on the stack for the caller.
    // False when the call failed or there was nothing to call.
    bool Call(int resultCount);

private:
    lua_State* state;
    int base = 0;
    int argumentCount = 0;
    bool called = false;
};

} // namespace VARO
