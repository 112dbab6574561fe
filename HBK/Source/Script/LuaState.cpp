/*
 * Ties a wrapper object to a raw Lua state. Creation stores the wrapper's address in the Lua
 * registry under a private key, and CastState reads it back from there. The wrapper owns the raw
 * state and closes it when destroyed.
 */
#include "Script/LuaState.h"

#include "Script/LuaObject.h"
#include "Script/LuaStringPack.h"
#include "Script/LuaWideString.h"

namespace LuaPlus {

namespace {

// Its address is the registry key of the owning LuaState.
const char ownerKey = 0;

} // namespace

LuaState* LuaState::Create(bool initStandardLibrary)
{
    lua_State* rawState = luaL_newstate();
    if (rawState == nullptr)
        return nullptr;
    LuaState* state = new LuaState(rawState);
    // Stored before the libraries open, so code run by them can already find the owner.
    lua_pushlightuserdata(rawState, const_cast<char*>(&ownerKey));
    lua_pushlightuserdata(rawState, state);
    lua_rawset(rawState, LUA_REGISTRYINDEX);
    if (initStandardLibrary)
    {
        luaL_openlibs(rawState);
        VARO::OpenWideStringLibrary(rawState);
        VARO::OpenStringPackLibrary(rawState);
    }
    return state;
}

void LuaState::Destroy(LuaState* state)
{
    delete state;
}

LuaState* LuaState::CastState(lua_State* rawState)
{
    // All threads of a state share one registry, so a coroutine finds the same owner. A missing
    // entry reads as nil, which lua_touserdata turns into null.
    lua_pushlightuserdata(rawState, const_cast<char*>(&ownerKey));
    lua_rawget(rawState, LUA_REGISTRYINDEX);
    LuaState* state = static_cast<LuaState*>(lua_touserdata(rawState, -1));
    lua_pop(rawState, 1);
    return state;
}

LuaState::LuaState(lua_State* state) : rawState(state) {}

LuaState::~LuaState()
{
    lua_close(rawState);
}

LuaObject LuaState::GetGlobals()
{
    return LuaObject(this, LUA_GLOBALSINDEX);
}

LuaObject LuaState::GetRegistry()
{
    return LuaObject(this, LUA_REGISTRYINDEX);
}

LuaObject LuaState::GetGlobal(const char* name)
{
    lua_pushstring(rawState, name);
    lua_rawget(rawState, LUA_GLOBALSINDEX);
    // Must be built before the pop, while index -1 still names the value.
    LuaObject value(this, -1);
    lua_pop(rawState, 1);
    return value;
}

LuaObject LuaState::Stack(int index)
{
    return LuaObject(this, index);
}

} // namespace LuaPlus
