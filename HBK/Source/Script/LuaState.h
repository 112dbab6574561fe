#pragma once

#include <lua.hpp>

namespace LuaPlus {

class LuaObject;

// One Lua interpreter. The state is made with Create and ended with Destroy;
// every LuaObject of a state must be gone before the state is destroyed.
// A state is used by one thread only.
class LuaState
{
public:
    // Null when Lua cannot make a state. With the standard library the state
    // has Lua's libraries, the wide-string library and string.pack/unpack.
    static LuaState* Create(bool initStandardLibrary);
    static void Destroy(LuaState* state);
    // The state that owns a raw state (or one of its threads); null for a
    // raw state that no LuaState made.
    static LuaState* CastState(lua_State* rawState);

    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* GetCState() const { return rawState; }

    LuaObject GetGlobals();
    LuaObject GetRegistry();
    // Read without metamethods.
    LuaObject GetGlobal(const char* name);
    LuaObject Stack(int index);

    int GetTop() const { return lua_gettop(rawState); }
    void SetTop(int index) { lua_settop(rawState, index); }
    void Pop(int count = 1) { lua_pop(rawState, count); }
    void Concat(int count) { lua_concat(rawState, count); }
    // One incremental collector step; true when it ended a cycle.
    bool CollectStep(int size) { return lua_gc(rawState, LUA_GCSTEP, size) != 0; }
    // Writes the function on top of the stack through the writer (debug
    // information kept); 0 on success.
    int Dump(lua_Writer writer, void* data) { return lua_dump(rawState, writer, data); }

private:
    explicit LuaState(lua_State* state);
    ~LuaState();

    lua_State* rawState;
};

} // namespace LuaPlus
