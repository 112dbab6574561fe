/*
 * Adds UTF-16 strings to Lua as userdata, with string functions and operators for them.
 * PushWideString is the one place that makes such a value: it looks the text up in an intern table
 * first, so equal texts share one userdata while it is alive, and Lua's own equality and table
 * keys go by content without an __eq. The library functions that take text fetch it through
 * CheckWide, which also accepts strings and numbers, and hand wide results to PushWideString.
 * Lengths and positions count 16-bit units, so a surrogate pair counts as two.
 */
#include "Script/LuaWideString.h"

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "Script/LuaValueConversions.h"

#include <algorithm>
#include <cstring>
#include <new>

// The functions given to Lua raise Lua errors, which unwind with longjmp:
// they check every argument before any object with a destructor exists.

namespace VARO {

namespace {

constexpr const char* kMetatableName = "VARO.wstring";
constexpr const char* kInternTableName = "VARO.wstring.intern";

// Start of each userdata block; the units follow it directly, then a zero unit that length leaves
// out.
struct WideStringHeader
{
    std::size_t length;
};

UniChar* UnitsOf(void* block)
{
    return reinterpret_cast<UniChar*>(static_cast<char*>(block) + sizeof(WideStringHeader));
}

// Pushes the wide text of a value that Lua reads as a string (UTF-8 or a
// number); true when it could.
bool PushWideFromEightBit(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TSTRING && lua_type(state, index) != LUA_TNUMBER)
        return false;
    lua_pushvalue(state, index);
    std::size_t length = 0;
    const char* bytes = lua_tolstring(state, -1, &length);
    {
        const String text = LuaBytesToString(bytes, length);
        PushWideString(state, text.GetUTF16(), text.GetLength());
    }
    lua_remove(state, -2);
    return true;
}

// The wide text of argument `index`; strings and numbers are converted in
// place. Any other value raises the usual argument error.
const UniChar* CheckWide(lua_State* state, int index, std::size_t* length)
{
    if (!IsWideString(state, index))
    {
        if (!PushWideFromEightBit(state, index))
            luaL_typerror(state, index, "wstring");
        // The converted value takes the argument's slot, so it stays on the stack and the returned
        // pointer stays valid. This needs a positive index, since a negative one would name
        // another slot after the push.
        lua_replace(state, index);
    }
    return ToWideString(state, index, length);
}

// Lua's string positions: negative counts from the end.
std::ptrdiff_t RelativePosition(lua_Integer position, std::size_t length)
{
    // In a text of 5 units, -1 becomes 5 and -5 becomes 1; -7 lies before the start and becomes 0.
    if (position < 0)
        position += static_cast<lua_Integer>(length) + 1;
    return position >= 0 ? static_cast<std::ptrdiff_t>(position) : 0;
}

int WideLength(lua_State* state)
{
    std::size_t length = 0;
    CheckWide(state, 1, &length);
    lua_pushinteger(state, static_cast<lua_Integer>(length));
    return 1;
}

int WideSub(lua_State* state)
{
    std::size_t length = 0;
    const UniChar* units = CheckWide(state, 1, &length);
    std::ptrdiff_t start = RelativePosition(luaL_checkinteger(state, 2), length);
    std::ptrdiff_t end = RelativePosition(luaL_optinteger(state, 3, -1), length);
    // Positions run from 1 and include both ends: for 5 units, sub(2, -2) gives start 2 and end 4,
    // so 3 units from offset 1. A start past the end gives the empty wide string.
    start = std::max<std::ptrdiff_t>(start, 1);
    end = std::min<std::ptrdiff_t>(end, static_cast<std::ptrdiff_t>(length));
    if (start <= end)
        PushWideString(state, units + start - 1, static_cast<std::size_t>(end - start + 1));
    else
        PushWideString(state, units, 0);
    return 1;
}

int WideByte(lua_State* state)
{
    std::size_t length = 0;
    const UniChar* units = CheckWide(state, 1, &length);
    const lua_Integer first = luaL_optinteger(state, 2, 1);
    std::ptrdiff_t start = RelativePosition(first, length);
    std::ptrdiff_t end = RelativePosition(luaL_optinteger(state, 3, first), length);
    start = std::max<std::ptrdiff_t>(start, 1);
    end = std::min<std::ptrdiff_t>(end, static_cast<std::ptrdiff_t>(length));
    if (start > end)
        return 0;
    const int count = static_cast<int>(end - start + 1);
    // A C function has only a small guaranteed stack, so room for all results is asked for before
    // the pushes.
    luaL_checkstack(state, count, "string slice too long");
    for (std::ptrdiff_t position = start; position <= end; ++position)
        lua_pushinteger(state, units[position - 1]);
    return count;
}

int WideChar(lua_State* state)
{
    const int count = lua_gettop(state);
    for (int index = 1; index <= count; ++index)
    {
        const lua_Integer unit = luaL_checkinteger(state, index);
        luaL_argcheck(state, unit >= 0 && unit <= 0xFFFF, index, "invalid value");
    }
    // The buffer is userdata, so Lua frees it even when an error unwinds this function; the spare
    // unit keeps its size above zero when there are no arguments.
    UniChar* units = static_cast<UniChar*>(lua_newuserdata(state, sizeof(UniChar) * (count + 1)));
    for (int index = 1; index <= count; ++index)
        units[index - 1] = static_cast<UniChar>(lua_tointeger(state, index));
    PushWideString(state, units, static_cast<std::size_t>(count));
    return 1;
}

// Plain search only (no patterns): start and end of the first match at or
// after init, or nil.
int WideFind(lua_State* state)
{
    std::size_t length = 0;
    std::size_t needleLength = 0;
    const UniChar* units = CheckWide(state, 1, &length);
    const UniChar* needle = CheckWide(state, 2, &needleLength);
    std::ptrdiff_t start = RelativePosition(luaL_optinteger(state, 3, 1), length);
    start = std::max<std::ptrdiff_t>(start, 1);
    // A start one past the end is still allowed, because an empty needle matches there.
    if (start > static_cast<std::ptrdiff_t>(length) + 1)
    {
        lua_pushnil(state);
        return 1;
    }
    const UniChar* end = units + length;
    const UniChar* found = std::search(units + start - 1, end, needle, needle + needleLength);
    if (found == end && needleLength != 0)
    {
        lua_pushnil(state);
        return 1;
    }
    lua_pushinteger(state, static_cast<lua_Integer>(found - units) + 1);
    // Both positions count from 1, the end inclusive: "bc" in "abcabc" from 3 is found at offset 4
    // and gives 5 and 6. An empty needle gives an end one below its start.
    lua_pushinteger(state, static_cast<lua_Integer>(found - units + needleLength));
    return 2;
}

int WideRep(lua_State* state)
{
    std::size_t length = 0;
    const UniChar* units = CheckWide(state, 1, &length);
    const lua_Integer count = luaL_checkinteger(state, 2);
    if (count <= 0 || length == 0)
    {
        PushWideString(state, units, 0);
        return 1;
    }
    // Dividing the limit rather than multiplying avoids an overflow: the result may have at most 2
    // to the power 28 units, so a text of 3 units allows 89478485 copies.
    luaL_argcheck(state, static_cast<std::size_t>(count) <= (1u << 28) / length, 2,
                  "resulting string too large");
    const std::size_t total = length * static_cast<std::size_t>(count);
    UniChar* repeated = static_cast<UniChar*>(lua_newuserdata(state, sizeof(UniChar) * (total + 1)));
    for (lua_Integer copy = 0; copy < count; ++copy)
        std::memcpy(repeated + copy * length, units, sizeof(UniChar) * length);
    PushWideString(state, repeated, total);
    return 1;
}

int WideToString(lua_State* state)
{
    std::size_t length = 0;
    const UniChar* units = CheckWide(state, 1, &length);
    {
        const AString bytes =
            EncodeString(TextEncoding::UTF8, String(units, static_cast<u32>(length)), 0, String::npos);
        lua_pushlstring(state, bytes.GetData(), bytes.GetLength());
    }
    return 1;
}

int WideConcat(lua_State* state)
{
    // Lua comes here when either operand is wide, so the other may be of any type and gets Lua's
    // usual concatenation message.
    for (int index = 1; index <= 2; ++index)
    {
        if (!IsWideString(state, index) && lua_type(state, index) != LUA_TSTRING &&
            lua_type(state, index) != LUA_TNUMBER)
            return luaL_error(state, "attempt to concatenate a %s value", luaL_typename(state, index));
    }
    std::size_t leftLength = 0;
    std::size_t rightLength = 0;
    const UniChar* left = CheckWide(state, 1, &leftLength);
    const UniChar* right = CheckWide(state, 2, &rightLength);
    UniChar* joined =
        static_cast<UniChar*>(lua_newuserdata(state, sizeof(UniChar) * (leftLength + rightLength + 1)));
    std::memcpy(joined, left, sizeof(UniChar) * leftLength);
    std::memcpy(joined + leftLength, right, sizeof(UniChar) * rightLength);
    PushWideString(state, joined, leftLength + rightLength);
    return 1;
}

// Only called by Lua with two wide strings.
int CompareWide(lua_State* state)
{
    std::size_t leftLength = 0;
    std::size_t rightLength = 0;
    const UniChar* left = ToWideString(state, 1, &leftLength);
    const UniChar* right = ToWideString(state, 2, &rightLength);
    if (left == nullptr || right == nullptr)
        return luaL_error(state, "attempt to compare a wide string with another value");
    // Order goes by the numeric value of the units, and a text that is a prefix of another sorts
    // before it.
    return std::lexicographical_compare(left, left + leftLength, right, right + rightLength) ? -1
           : std::equal(left, left + leftLength, right, right + rightLength)                 ? 0
                                                                                             : 1;
}

int WideLess(lua_State* state)
{
    lua_pushboolean(state, CompareWide(state) < 0);
    return 1;
}

int WideLessOrEqual(lua_State* state)
{
    lua_pushboolean(state, CompareWide(state) <= 0);
    return 1;
}

int ToWide(lua_State* state)
{
    // A wide string comes back as it is; a value that is no text gives nil instead of an error.
    if (IsWideString(state, 1))
        lua_pushvalue(state, 1);
    else if (!PushWideFromEightBit(state, 1))
        lua_pushnil(state);
    return 1;
}

const luaL_Reg libraryFunctions[] = {
    {"len", WideLength}, {"sub", WideSub}, {"byte", WideByte}, {"char", WideChar},
    {"find", WideFind},  {"rep", WideRep}, {nullptr, nullptr},
};

const luaL_Reg metamethods[] = {
    {"__tostring", WideToString}, {"__concat", WideConcat},  {"__len", WideLength},
    {"__lt", WideLess},           {"__le", WideLessOrEqual}, {nullptr, nullptr},
};

// Leaves the metatable on the stack, making it (and the intern table) on
// first use.
void PushMetatable(lua_State* state)
{
    if (!luaL_newmetatable(state, kMetatableName))
        return;
    luaL_register(state, nullptr, metamethods);
    lua_newtable(state);
    luaL_register(state, nullptr, libraryFunctions);
    lua_setfield(state, -2, "__index");

    lua_newtable(state);
    lua_newtable(state);
    // Weak values let unused wide strings be collected; without them the intern table would keep
    // each text for good.
    lua_pushstring(state, "v");
    lua_setfield(state, -2, "__mode");
    lua_setmetatable(state, -2);
    lua_setfield(state, LUA_REGISTRYINDEX, kInternTableName);
}

} // namespace

void OpenWideStringLibrary(lua_State* state)
{
    PushMetatable(state);
    // The global is the very table behind __index, so wstring.len(s) and s:len() run the same
    // function.
    lua_getfield(state, -1, "__index");
    lua_setglobal(state, "wstring");
    lua_pop(state, 1);
    lua_register(state, "towstring", ToWide);
}

void PushWideString(lua_State* state, const UniChar* units, std::size_t length)
{
    PushMetatable(state);
    lua_getfield(state, LUA_REGISTRYINDEX, kInternTableName);
    // The raw bytes of the units serve as the key, since Lua compares strings by content.
    lua_pushlstring(state, reinterpret_cast<const char*>(units), length * sizeof(UniChar));
    lua_pushvalue(state, -1);
    lua_rawget(state, -3);
    if (!lua_isnil(state, -1))
    {
        // metatable, intern table, key, value -> value
        lua_replace(state, -4);
        lua_pop(state, 2);
        return;
    }
    lua_pop(state, 1);
    void* block = lua_newuserdata(state, sizeof(WideStringHeader) + sizeof(UniChar) * (length + 1));
    new (block) WideStringHeader{length};
    UniChar* copy = UnitsOf(block);
    if (length != 0)
        std::memcpy(copy, units, sizeof(UniChar) * length);
    copy[length] = 0;
    lua_pushvalue(state, -4);
    lua_setmetatable(state, -2);
    // metatable, intern table, key, wide -> wide
    lua_pushvalue(state, -1);
    // Puts a copy of the value beneath the key, so that it is still on the stack once lua_rawset
    // has taken key and value.
    lua_insert(state, -3);
    lua_rawset(state, -4);
    lua_replace(state, -3);
    lua_pop(state, 1);
}

bool IsWideString(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TUSERDATA || !lua_getmetatable(state, index))
        return false;
    luaL_getmetatable(state, kMetatableName);
    // The metatable is the type mark. If it was never made, nil is compared with a table, which
    // gives false.
    const bool wide = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return wide;
}

const UniChar* ToWideString(lua_State* state, int index, std::size_t* length)
{
    if (!IsWideString(state, index))
        return nullptr;
    void* block = lua_touserdata(state, index);
    if (length != nullptr)
        *length = static_cast<WideStringHeader*>(block)->length;
    // The pointer lies inside the userdata and holds only while Lua can still reach the value.
    return UnitsOf(block);
}

} // namespace VARO
