/*
 * Implements a C++ handle to a Lua value: the value is kept in the registry, and the handle stores
 * its state and reference number. Take makes the reference and Drop gives it back; construction,
 * assignment and destruction rest on these two. Readers push the value, inspect it and pop it
 * again, leaving the stack at its old height, while named writes go through RawSet. A handle
 * without a state stands for nil.
 */
#include "Script/LuaObject.h"

#include "Script/LuaState.h"
#include "Script/LuaWideString.h"

#include <utility>

namespace LuaPlus {

LuaObject::LuaObject(LuaState* owner, int stackIndex)
{
    Take(owner, stackIndex);
}

LuaObject::LuaObject(lua_State* rawState, int stackIndex)
{
    Take(LuaState::CastState(rawState), stackIndex);
}

// The copy gets a registry reference of its own to the same value. Sharing the number would let
// one handle's Drop free the slot under the other.
LuaObject::LuaObject(const LuaObject& other)
{
    if (other.state == nullptr)
        return;
    other.Push();
    Take(other.state, -1);
    lua_pop(other.GetCState(), 1);
}

// The source is left without a state, so its destructor releases nothing.
LuaObject::LuaObject(LuaObject&& other) noexcept
    : state(std::exchange(other.state, nullptr)), reference(std::exchange(other.reference, LUA_REFNIL))
{
}

LuaObject::~LuaObject()
{
    Drop();
}

LuaObject& LuaObject::operator=(const LuaObject& other)
{
    if (this != &other)
    {
        // The new reference is made before the old one is dropped, and the temporary then hands it
        // over without a further registry entry.
        LuaObject copy(other);
        *this = std::move(copy);
    }
    return *this;
}

LuaObject& LuaObject::operator=(LuaObject&& other) noexcept
{
    if (this != &other)
    {
        Drop();
        state = std::exchange(other.state, nullptr);
        reference = std::exchange(other.reference, LUA_REFNIL);
    }
    return *this;
}

// Overwrites the reference without releasing it, so the handle must be empty when this is called.
// A null owner leaves it empty.
void LuaObject::Take(LuaState* owner, int stackIndex)
{
    state = owner;
    if (state == nullptr)
        return;
    lua_State* rawState = state->GetCState();
    // luaL_ref pops what it stores; pushing a duplicate leaves the caller's slot in place. A nil
    // value takes no registry slot and yields LUA_REFNIL.
    lua_pushvalue(rawState, stackIndex);
    reference = luaL_ref(rawState, LUA_REGISTRYINDEX);
}

void LuaObject::Drop()
{
    // luaL_unref ignores negative references, so LUA_REFNIL needs no test of its own.
    if (state != nullptr)
        luaL_unref(state->GetCState(), LUA_REGISTRYINDEX, reference);
    state = nullptr;
    reference = LUA_REFNIL;
}

lua_State* LuaObject::GetCState() const
{
    return state != nullptr ? state->GetCState() : nullptr;
}

// Needs a state, even for nil; callers test for one first. It leaves one more value on the stack,
// which the caller must pop or consume.
void LuaObject::Push() const
{
    lua_State* rawState = GetCState();
    if (reference == LUA_REFNIL)
        lua_pushnil(rawState);
    else
        lua_rawgeti(rawState, LUA_REGISTRYINDEX, reference);
}

int LuaObject::Type() const
{
    if (state == nullptr)
        return LUA_TNIL;
    Push();
    const int type = lua_type(GetCState(), -1);
    lua_pop(GetCState(), 1);
    return type;
}

const char* LuaObject::TypeName() const
{
    if (IsWString())
        return "wstring";
    return lua_typename(GetCState(), Type());
}

bool LuaObject::IsWString() const
{
    if (state == nullptr)
        return false;
    Push();
    const bool wide = VARO::IsWideString(GetCState(), -1);
    lua_pop(GetCState(), 1);
    return wide;
}

// Follows Lua's truth rules: nil and false give false, while 0 and an empty string give true.
bool LuaObject::GetBoolean() const
{
    if (state == nullptr)
        return false;
    Push();
    const bool value = lua_toboolean(GetCState(), -1) != 0;
    lua_pop(GetCState(), 1);
    return value;
}

lua_Number LuaObject::GetNumber() const
{
    if (!IsNumber())
        return 0;
    Push();
    const lua_Number value = lua_tonumber(GetCState(), -1);
    lua_pop(GetCState(), 1);
    return value;
}

// The returned bytes belong to Lua. They stay valid only while something still refers to the
// string, so do not keep the pointer beyond this handle.
const char* LuaObject::GetString() const
{
    if (!IsString())
        return nullptr;
    // The registry keeps the string, so its bytes outlive the stack slot.
    Push();
    const char* text = lua_tostring(GetCState(), -1);
    lua_pop(GetCState(), 1);
    return text;
}

void* LuaObject::GetUserData() const
{
    if (!IsUserData() && !IsLightUserData())
        return nullptr;
    Push();
    void* address = lua_touserdata(GetCState(), -1);
    lua_pop(GetCState(), 1);
    return address;
}

// Honours __index, so members inherited through a metatable are found. A value that is no table
// gives an empty handle.
LuaObject LuaObject::GetByName(const char* name) const
{
    if (!IsTable())
        return LuaObject();
    lua_State* rawState = GetCState();
    Push();
    lua_getfield(rawState, -1, name);
    LuaObject value(state, -1);
    lua_pop(rawState, 2);
    return value;
}

// Bypasses the metatable: a member that is merely inherited comes back as nil.
LuaObject LuaObject::RawGetByName(const char* name) const
{
    if (!IsTable())
        return LuaObject();
    lua_State* rawState = GetCState();
    Push();
    lua_pushstring(rawState, name);
    lua_rawget(rawState, -2);
    LuaObject value(state, -1);
    lua_pop(rawState, 2);
    return value;
}

LuaObject LuaObject::GetByIndex(int index) const
{
    if (!IsTable())
        return LuaObject();
    lua_State* rawState = GetCState();
    Push();
    lua_pushinteger(rawState, index);
    lua_gettable(rawState, -2);
    LuaObject value(state, -1);
    lua_pop(rawState, 2);
    return value;
}

LuaObject LuaObject::GetMetaTable() const
{
    if (state == nullptr)
        return LuaObject();
    lua_State* rawState = GetCState();
    Push();
    // lua_getmetatable pushes nothing when there is none; the nil stands in so that the pop of two
    // below fits both cases.
    if (!lua_getmetatable(rawState, -1))
        lua_pushnil(rawState);
    LuaObject metatable(state, -1);
    lua_pop(rawState, 2);
    return metatable;
}

void LuaObject::SetMetaTable(const LuaObject& metatable)
{
    const int type = Type();
    // Other types share one metatable per type, so setting it here would change every value of
    // that type.
    if (type != LUA_TTABLE && type != LUA_TUSERDATA)
        return;
    lua_State* rawState = GetCState();
    Push();
    // Anything but a table removes the present metatable, as lua_setmetatable accepts only a table
    // or nil.
    if (metatable.IsTable())
        metatable.Push();
    else
        lua_pushnil(rawState);
    lua_setmetatable(rawState, -2);
    lua_pop(rawState, 1);
}

// Writes past any __newindex and does nothing on a value that is no table. The callable must push
// exactly one value: lua_rawset looks for the table at -3, below key and value, and pops those
// two.
template <class PushValue> void LuaObject::RawSet(const char* name, PushValue pushValue)
{
    if (!IsTable())
        return;
    lua_State* rawState = GetCState();
    Push();
    lua_pushstring(rawState, name);
    pushValue(rawState);
    lua_rawset(rawState, -3);
    lua_pop(rawState, 1);
}

void LuaObject::SetObject(const char* name, const LuaObject& value)
{
    // An empty handle is stored as nil, which removes the field. Any other value must belong to
    // this table's state, because Push uses the value's own stack.
    RawSet(name, [&value](lua_State* rawState) {
        if (value.state != nullptr)
            value.Push();
        else
            lua_pushnil(rawState);
    });
}

void LuaObject::SetNil(const char* name)
{
    RawSet(name, [](lua_State* rawState) { lua_pushnil(rawState); });
}

void LuaObject::SetBoolean(const char* name, bool value)
{
    RawSet(name, [value](lua_State* rawState) { lua_pushboolean(rawState, value ? 1 : 0); });
}

void LuaObject::SetNumber(const char* name, lua_Number value)
{
    RawSet(name, [value](lua_State* rawState) { lua_pushnumber(rawState, value); });
}

// A null text is pushed as nil and so removes the field.
void LuaObject::SetString(const char* name, const char* value)
{
    RawSet(name, [value](lua_State* rawState) { lua_pushstring(rawState, value); });
}

void LuaObject::SetLightUserData(const char* name, void* value)
{
    RawSet(name, [value](lua_State* rawState) { lua_pushlightuserdata(rawState, value); });
}

void LuaObject::SetCFunction(const char* name, lua_CFunction function)
{
    RawSet(name, [function](lua_State* rawState) { lua_pushcfunction(rawState, function); });
}

// The returned handle and the field refer to the same table, so filling one fills the other.
LuaObject LuaObject::CreateTable(const char* name)
{
    LuaObject table;
    table.AssignNewTable(state);
    SetObject(name, table);
    return table;
}

// Each closure receives its own copies of the upvalues, pushed in order: upvalues[0] is what the
// function reads at lua_upvalueindex(1). They must belong to this table's state, and the list must
// end with a null name.
void LuaObject::RegisterFunctions(const luaL_Reg* functions, const LuaObject* upvalues, int upvalueCount)
{
    for (const luaL_Reg* entry = functions; entry->name != nullptr; ++entry)
    {
        RawSet(entry->name, [&](lua_State* rawState) {
            for (int index = 0; index < upvalueCount; ++index)
                upvalues[index].Push();
            lua_pushcclosure(rawState, entry->func, upvalueCount);
        });
    }
}

void LuaObject::AssignNewTable(LuaState* owner)
{
    // Released first because Take would overwrite the old reference.
    Drop();
    if (owner == nullptr)
        return;
    lua_newtable(owner->GetCState());
    Take(owner, -1);
    lua_pop(owner->GetCState(), 1);
}

void LuaObject::AssignNil()
{
    Drop();
}

bool LuaObject::operator==(const LuaObject& other) const
{
    // An empty handle equals a nil held by a state.
    if (state == nullptr || other.state == nullptr)
        return IsNil() && other.IsNil();
    if (state != other.state)
        return false;
    lua_State* rawState = GetCState();
    Push();
    other.Push();
    // Raw comparison runs no __eq, so two tables are equal only when they are the same table,
    // whatever they contain.
    const bool equal = lua_rawequal(rawState, -1, -2) != 0;
    lua_pop(rawState, 2);
    return equal;
}

} // namespace LuaPlus
