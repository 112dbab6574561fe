#pragma once

#include <lua.hpp>

namespace LuaPlus {

class LuaState;

// A handle on one Lua value that native code keeps: it holds the value
// through the state's registry, so the value lives as long as the handle.
// A default-made object is nil and belongs to no state. Every handle must be
// gone before its state is destroyed.
class LuaObject
{
public:
    LuaObject() = default;
    // The value at a stack index (pseudo-indices allowed) of the state.
    LuaObject(LuaState* state, int stackIndex);
    LuaObject(lua_State* rawState, int stackIndex);
    LuaObject(const LuaObject& other);
    LuaObject(LuaObject&& other) noexcept;
    ~LuaObject();
    LuaObject& operator=(const LuaObject& other);
    LuaObject& operator=(LuaObject&& other) noexcept;

    LuaState* GetState() const { return state; }
    lua_State* GetCState() const;

    // The Lua type (LUA_TNIL for an object of no state).
    int Type() const;
    const char* TypeName() const;
    bool IsNil() const { return Type() == LUA_TNIL; }
    bool IsTable() const { return Type() == LUA_TTABLE; }
    bool IsFunction() const { return Type() == LUA_TFUNCTION; }
    bool IsNumber() const { return Type() == LUA_TNUMBER; }
    // An 8-bit string; numbers and wide strings are not.
    bool IsString() const { return Type() == LUA_TSTRING; }
    bool IsBoolean() const { return Type() == LUA_TBOOLEAN; }
    bool IsUserData() const { return Type() == LUA_TUSERDATA; }
    bool IsLightUserData() const { return Type() == LUA_TLIGHTUSERDATA; }
    bool IsWString() const;

    // Lua's truth of the value.
    bool GetBoolean() const;
    // 0 for a value that is no number.
    lua_Number GetNumber() const;
    // The bytes of a string (valid while this object holds it); null for
    // any other value.
    const char* GetString() const;
    // The address that a full or light userdata holds; null otherwise.
    void* GetUserData() const;

    // Pushes the value onto the state's stack.
    void Push() const;

    // Members of a table (with metamethods, or raw); nil for any other value.
    LuaObject GetByName(const char* name) const;
    LuaObject RawGetByName(const char* name) const;
    LuaObject GetByIndex(int index) const;
    LuaObject operator[](const char* name) const { return GetByName(name); }

    LuaObject GetMetaTable() const;
    // A nil metatable removes it. Only tables and full userdata take one.
    void SetMetaTable(const LuaObject& metatable);

    // Setters store without metamethods and do nothing unless this is a table.
    void SetObject(const char* name, const LuaObject& value);
    void SetNil(const char* name);
    void SetBoolean(const char* name, bool value);
    void SetNumber(const char* name, lua_Number value);
    void SetString(const char* name, const char* value);
    void SetLightUserData(const char* name, void* value);
    void SetCFunction(const char* name, lua_CFunction function);
    // Stores a new table under the name and returns it.
    LuaObject CreateTable(const char* name);
    // Stores every function of the list (ended by a null name) as a C
    // closure whose upvalues are the given values.
    void RegisterFunctions(const luaL_Reg* functions, const LuaObject* upvalues = nullptr,
                           int upvalueCount = 0);

    void AssignNewTable(LuaState* owner);
    void AssignNil();

    // Raw equality: the same value of the same state (all nils are equal).
    bool operator==(const LuaObject& other) const;
    bool operator!=(const LuaObject& other) const { return !(*this == other); }

private:
    void Take(LuaState* owner, int stackIndex);
    void Drop();
    // Pushes the table and a value made by pushValue and stores it raw.
    template <class PushValue> void RawSet(const char* name, PushValue pushValue);

    LuaState* state = nullptr;
    int reference = LUA_REFNIL;
};

} // namespace LuaPlus
