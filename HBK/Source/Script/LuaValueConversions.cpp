/*
 * Turns Lua stack values into program strings and booleans and back, and finds values in nested
 * tables by path. The Check and Opt string forms judge the value first and leave the reading to
 * LuaToString. The string functions for a LuaState pass on to those for the raw stack, so a change
 * there reaches both. The reading functions leave the stack as they found it, while the push
 * functions add one value.
 */
#include "Script/LuaValueConversions.h"

#include "Base/AString.h"
#include "Base/TextEncoding.h"
#include "Script/LuaArgumentErrors.h"
#include "Script/LuaCall.h"
#include "Script/LuaObject.h"
#include "Script/LuaState.h"
#include "Script/LuaWideString.h"

namespace VARO {

namespace {

bool IsStringLike(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER || IsWideString(state, index);
}

} // namespace

String LuaBytesToString(const char* bytes, std::size_t length)
{
    const String text = DecodeString(TextEncoding::UTF8, bytes, static_cast<u32>(length));
    // Empty text from bytes that are not empty is taken as failed decoding, so the bytes are then
    // read one character each.
    if (!text.IsEmpty() || length == 0)
        return text;
    return String(bytes, static_cast<u32>(length));
}

String LuaCheckString(lua_State* state, int index)
{
    if (!IsStringLike(state, index))
        LuaTypeError(state, index, "string");
    return LuaToString(state, index);
}

String LuaStateCheckString(LuaPlus::LuaState* state, int index)
{
    return LuaCheckString(state->GetCState(), index);
}

String LuaOptString(lua_State* state, int index, const String& defaultValue)
{
    if (lua_isnoneornil(state, index))
        return defaultValue;
    return LuaCheckString(state, index);
}

String LuaStateOptString(LuaPlus::LuaState* state, int index, const String& defaultValue)
{
    return LuaOptString(state->GetCState(), index, defaultValue);
}

String LuaToString(lua_State* state, int index)
{
    std::size_t length = 0;
    // Wide strings are tried first because Lua itself sees them only as userdata.
    if (const UniChar* units = ToWideString(state, index, &length))
        return String(units, static_cast<u32>(length));
    const int type = lua_type(state, index);
    if (type == LUA_TNUMBER)
    {
        // A copy, so that the number on the stack stays a number.
        lua_pushvalue(state, index);
        const char* bytes = lua_tolstring(state, -1, &length);
        String text(bytes, static_cast<u32>(length));
        lua_pop(state, 1);
        return text;
    }
    if (type != LUA_TSTRING)
        return String();
    const char* bytes = lua_tolstring(state, index, &length);
    return LuaBytesToString(bytes, length);
}

String LuaObjectToString(const LuaPlus::LuaObject& object)
{
    lua_State* state = object.GetCState();
    // An object without a state has no stack to push to.
    if (state == nullptr)
        return String();
    object.Push();
    String text = LuaToString(state, -1);
    lua_pop(state, 1);
    return text;
}

void LuaPushString(lua_State* state, const String& text)
{
    const AString bytes = text.ToUTF8();
    lua_pushlstring(state, bytes.GetData(), bytes.GetLength());
}

void LuaStatePushString(LuaPlus::LuaState* state, const String& text)
{
    LuaPushString(state->GetCState(), text);
}

void LuaCallPushString(LuaCall& call, const String& text)
{
    LuaPushString(call.GetCState(), text);
    // Keeps the call's argument count in step with the stack.
    call.CountArgument();
}

bool LuaCheckBoolean(lua_State* state, int index)
{
    if (lua_isnoneornil(state, index))
        LuaTypeError(state, index, "boolean");
    // Only nil and an absent argument were refused above; false passes as false, while 0 and the
    // empty string are true in Lua.
    return lua_toboolean(state, index) != 0;
}

bool LuaStateCheckBoolean(LuaPlus::LuaState* state, int index)
{
    return LuaCheckBoolean(state->GetCState(), index);
}

bool LuaOptBoolean(lua_State* state, int index, bool defaultValue)
{
    if (lua_isnoneornil(state, index))
        return defaultValue;
    return lua_toboolean(state, index) != 0;
}

bool LuaStateOptBoolean(LuaPlus::LuaState* state, int index, bool defaultValue)
{
    return LuaOptBoolean(state->GetCState(), index, defaultValue);
}

bool LuaStateToBoolean(LuaPlus::LuaState* state, int index)
{
    return lua_toboolean(state->GetCState(), index) != 0;
}

bool LuaObjectToBool(const LuaPlus::LuaObject& object)
{
    return object.GetBoolean();
}

namespace {

bool IsAllDigits(const String& text)
{
    // An empty part is no number and so stays a string key.
    if (text.IsEmpty())
        return false;
    for (u32 index = 0; index < text.GetLength(); ++index)
    {
        if (text.GetAt(index) < u'0' || text.GetAt(index) > u'9')
            return false;
    }
    return true;
}

} // namespace

LuaPlus::LuaObject LuaLookup(const LuaPlus::LuaObject& table, const String& path)
{
    LuaPlus::LuaState* owner = table.GetState();
    if (owner == nullptr)
        return LuaPlus::LuaObject();
    lua_State* state = owner->GetCState();
    BasicArray<String> parts;
    path.Split(UniChar('.'), parts);
    u32 first = 0;
    if (path.StartsWith(UniChar('.')))
    {
        lua_pushvalue(state, LUA_GLOBALSINDEX);
        // A leading dot makes the first part empty; it is skipped.
        first = 1;
    }
    else
    {
        table.Push();
    }
    // One value stays on the stack between rounds: the one reached so far. With "items.3.name" the
    // keys are the string "items", the integer 3 and the string "name".
    for (u32 index = first; index < parts.GetSize(); ++index)
    {
        if (!lua_istable(state, -1))
        {
            lua_pop(state, 1);
            return LuaPlus::LuaObject();
        }
        const String& part = parts[index];
        u32 position = 0;
        u32 number = 0;
        // The number reader skips what comes before the digits: only a part
        // that is all digits names an integer key.
        if (IsAllDigits(part) && part.ParseUInt32(number, position) && position == part.GetLength())
            lua_pushinteger(state, number);
        else
            LuaPushString(state, part);
        // The lookup honours __index, and a missing key gives nil, which ends the next round at
        // the table check.
        lua_gettable(state, -2);
        lua_remove(state, -2);
    }
    // The object must take the value before the pop removes it from the stack.
    LuaPlus::LuaObject value(owner, -1);
    lua_pop(state, 1);
    return value;
}

} // namespace VARO
