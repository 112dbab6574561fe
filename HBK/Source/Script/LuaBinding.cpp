/*
 * Ties native objects to Lua tables through a box, a full userdata that stores the object's
 * address and sits in the table's __object field. Binding fills the box, enters the table in
 * objectMap, takes a reference and then notifies the object; unbinding runs the same steps
 * backwards. Destroy calls and box collection both end in UnbindAt, and emptying the box first is
 * what keeps a second pass from releasing twice. Lookups go from table to object through the box,
 * and from object to table through objectMap. The helpers leave the Lua stack at the height they
 * found, except the two Push functions, which add one value.
 */
#include "Script/LuaBinding.h"

#include "Script/BindableLuaObject.h"
#include "Script/LuaArgumentErrors.h"
#include "Script/LuaState.h"

#include <utility>

namespace VARO {

namespace {

constexpr const char* kGarbageCollector = "_GarbageCollector";
constexpr const char* kObjectMap = "objectMap";
constexpr const char* kObjectField = "__object";

// The box at the index, or null when the value is no armed box.
BindableLuaObject** ToBox(lua_State* state, int index)
{
    // lua_getmetatable pushes nothing when it returns 0, so this early return needs no pop.
    if (lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index))
        return nullptr;
    lua_getfield(state, LUA_REGISTRYINDEX, kGarbageCollector);
    // A box is known by the identity of its metatable, so userdata made by other code is refused
    // before its memory is read as an object pointer.
    const bool isBox = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    // With both metatables popped the stack has its old height, so a negative index names the same
    // value again.
    return isBox ? static_cast<BindableLuaObject**>(lua_touserdata(state, index)) : nullptr;
}

void PushRawField(lua_State* state, int tableIndex, const char* name)
{
    lua_pushstring(state, name);
    // The pushed name shifts relative indices by one: a table at -1 is now at -2, while a table at
    // 1 stays at 1.
    lua_rawget(state, tableIndex > 0 ? tableIndex : tableIndex - 1);
}

void ReleaseBinding(BindableLuaObject* object)
{
    if (object == nullptr)
        return;
    // OnUnbind runs while the object still has its Lua state, and Release comes last because it
    // may destroy the object.
    object->OnUnbind();
    object->SetLuaState(nullptr);
    object->Release();
}

// The index must be absolute, as UnbindAt passes it: the field is cleared with two more values on
// the stack, where a relative index would name another slot.
void UnbindTable(lua_State* state, int index)
{
    PushRawField(state, index, kObjectField);
    BindableLuaObject** box = ToBox(state, -1);
    if (box == nullptr)
    {
        lua_pop(state, 1);
        return;
    }
    BindableLuaObject* object = *box;
    *box = nullptr;
    // Disarmed: its collection no longer unbinds.
    lua_pushnil(state);
    lua_setmetatable(state, -2);
    lua_pop(state, 1);
    lua_pushstring(state, kObjectField);
    lua_pushnil(state);
    lua_rawset(state, index);
    // The map entry goes before the release, while the object is certain to exist.
    if (object != nullptr)
        RemoveFromObjectMap(LuaPlus::LuaState::CastState(state), object);
    ReleaseBinding(object);
}

void UnbindAt(lua_State* state, int index)
{
    // Made absolute because later pushes would shift a negative index: with three values on the
    // stack, -1 becomes 3 + (-1) + 1 = 3.
    const int absolute = index > 0 ? index : lua_gettop(state) + index + 1;
    switch (lua_type(state, absolute))
    {
    case LUA_TTABLE:
        UnbindTable(state, absolute);
        break;
    case LUA_TUSERDATA:
        // The box is emptied before the object hears of it, so a nested or later unbind through
        // the same box finds null and does nothing.
        if (BindableLuaObject** box = ToBox(state, absolute))
            ReleaseBinding(std::exchange(*box, nullptr));
        break;
    case LUA_TLIGHTUSERDATA:
        ReleaseBinding(static_cast<BindableLuaObject*>(lua_touserdata(state, absolute)));
        break;
    default:
        break;
    }
}

// Leaves objectMap on the stack.
void PushObjectMap(lua_State* state)
{
    lua_getfield(state, LUA_REGISTRYINDEX, kObjectMap);
}

} // namespace

void BindLuaObject(LuaPlus::LuaObject& table, BindableLuaObject* object)
{
    if (object == nullptr || !table.IsTable())
        return;
    lua_State* state = table.GetCState();
    table.Push();
    BindableLuaObject** box =
        static_cast<BindableLuaObject**>(lua_newuserdata(state, sizeof(BindableLuaObject*)));
    *box = object;
    lua_getfield(state, LUA_REGISTRYINDEX, kGarbageCollector);
    lua_setmetatable(state, -2);
    lua_pushstring(state, kObjectField);
    // Turns table, box, key into table, key, box, the order lua_rawset takes its operands in.
    lua_insert(state, -2);
    lua_rawset(state, -3);
    lua_pop(state, 1);
    // The map entry and the state are both set before OnBind, so the object can already find its
    // own table with GetLuaObject from there.
    AddToObjectMap(table, object);
    object->AddRef();
    object->SetLuaState(table.GetState());
    object->OnBind(table);
}

void UnbindLuaObject(const LuaPlus::LuaObject& value)
{
    lua_State* state = value.GetCState();
    if (state == nullptr)
        return;
    value.Push();
    UnbindAt(state, -1);
    lua_pop(state, 1);
}

int LuaDestroyObject(lua_State* state)
{
    UnbindAt(state, 1);
    return 0;
}

BindableLuaObject* GetBoundObject(const LuaPlus::LuaObject& value)
{
    lua_State* state = value.GetCState();
    if (state == nullptr)
        return nullptr;
    value.Push();
    BindableLuaObject* object = GetBoundObject(state, -1);
    lua_pop(state, 1);
    return object;
}

BindableLuaObject* GetBoundObject(lua_State* state, int index)
{
    switch (lua_type(state, index))
    {
    case LUA_TTABLE: {
        PushRawField(state, index, kObjectField);
        BindableLuaObject** box = ToBox(state, -1);
        // The box stays valid after the pop because the table's field still refers to it.
        lua_pop(state, 1);
        return box != nullptr ? *box : nullptr;
    }
    case LUA_TUSERDATA: {
        BindableLuaObject** box = ToBox(state, index);
        return box != nullptr ? *box : nullptr;
    }
    case LUA_TLIGHTUSERDATA:
        return static_cast<BindableLuaObject*>(lua_touserdata(state, index));
    default:
        return nullptr;
    }
}

LuaPlus::LuaObject GetUnboundSelf(lua_State* state)
{
    if (lua_type(state, 1) != LUA_TTABLE)
        LuaArgError(state, 1, "should be a table");
    PushRawField(state, 1, kObjectField);
    // Anything but nil in the field counts as bound, box or not. UnbindTable sets the field back
    // to nil, which lets the same table be bound again.
    const bool bound = !lua_isnil(state, -1);
    lua_pop(state, 1);
    if (bound)
        LuaArgError(state, 1, "already have a C++ object bound");
    return LuaPlus::LuaObject(state, 1);
}

LuaPlus::LuaObject GetUnboundSelf(LuaPlus::LuaState* state)
{
    return GetUnboundSelf(state->GetCState());
}

LuaPlus::LuaObject GetLuaObject(BindableLuaObject* object)
{
    if (object == nullptr || object->GetLuaState() == nullptr)
        return LuaPlus::LuaObject();
    return FindLuaObject(object->GetLuaState(), object);
}

LuaPlus::LuaObject FindLuaObject(LuaPlus::LuaState* owner, void* native)
{
    if (owner == nullptr)
        return LuaPlus::LuaObject();
    lua_State* state = owner->GetCState();
    PushObjectMap(state);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return LuaPlus::LuaObject();
    }
    lua_pushlightuserdata(state, native);
    lua_rawget(state, -2);
    LuaPlus::LuaObject table(owner, -1);
    // Drops the looked-up value and the map together, after the value has been taken into a
    // LuaObject.
    lua_pop(state, 2);
    return table;
}

void AddToObjectMap(const LuaPlus::LuaObject& table, void* key)
{
    lua_State* state = table.GetCState();
    if (state == nullptr)
        return;
    PushObjectMap(state);
    if (lua_istable(state, -1))
    {
        lua_pushlightuserdata(state, key);
        table.Push();
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
}

void RemoveFromObjectMap(LuaPlus::LuaState* owner, void* key)
{
    if (owner == nullptr)
        return;
    lua_State* state = owner->GetCState();
    PushObjectMap(state);
    if (lua_istable(state, -1))
    {
        lua_pushlightuserdata(state, key);
        // Assigning nil erases the entry; a key that was never entered is no error.
        lua_pushnil(state);
        lua_rawset(state, -3);
    }
    lua_pop(state, 1);
}

void RemoveFromObjectMap(LuaPlus::LuaState* owner, void* key, const BindableLuaObject* keeper)
{
    const LuaPlus::LuaObject entry = FindLuaObject(owner, key);
    const BindableLuaObject* bound = GetBoundObject(entry);
    // The entry survives only when its table is bound to some other object. A missing entry, an
    // unbound table or the keeper's own table all lead to removal.
    if (bound != nullptr && bound != keeper)
        return;
    RemoveFromObjectMap(owner, key);
}

void LuaArgTypeError(lua_State* state, int argIndex, const char* got, const char* expected)
{
    // The message stays on the stack, which keeps the string from lua_tostring alive until the
    // error is raised.
    lua_pushfstring(state, "%s expected, got %s", expected, got != nullptr ? got : "unbound Lua object");
    LuaArgError(state, argIndex, lua_tostring(state, -1));
}

} // namespace VARO
