/*
 * Inserts kLuaErrorPositionMarker after the "source:line: " prefix of Lua error messages, which
 * separates the position from the message proper. Compile errors are matched against the id Lua
 * derives from the chunk name, run errors against the sources of the functions on the call stack.
 * A value that is no string, has no matching prefix or is marked already stays unchanged.
 */
#include "Script/LuaErrorPosition.h"

#include <cstring>

namespace VARO {

namespace {

// LUA_IDSIZE of Debian's Lua 5.1.
constexpr std::size_t kIdSize = 60;

// The length of "<digits>: " at the text's start, or 0.
std::size_t LineAndBlankLength(const char* text, std::size_t length)
{
    std::size_t digits = 0;
    while (digits < length && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    // Both the colon and the blank are required: "12: x" gives 4, "12:x" gives 0.
    if (digits == 0 || digits + 2 > length || text[digits] != ':' || text[digits + 1] != ' ')
        return 0;
    return digits + 2;
}

// When the text begins with "<source>:<digits>: ", pushes it with the
// marker after that prefix and returns true.
bool PushMarked(lua_State* state, const char* text, std::size_t length, const std::string& source)
{
    if (length <= source.size() + 1 || std::memcmp(text, source.data(), source.size()) != 0 ||
        text[source.size()] != ':')
        return false;
    const std::size_t start = source.size() + 1;
    const std::size_t rest = LineAndBlankLength(text + start, length - start);
    if (rest == 0)
        return false;
    const std::size_t prefix = start + rest;
    // Keeps a second pass from adding another marker. For "a.lua:12: x" start is 6 and rest is 4,
    // so the marker belongs at offset 10.
    if (prefix < length && text[prefix] == kLuaErrorPositionMarker)
        return false;
    lua_pushlstring(state, text, prefix);
    lua_pushlstring(state, &kLuaErrorPositionMarker, 1);
    lua_pushlstring(state, text + prefix, length - prefix);
    lua_concat(state, 3);
    return true;
}

} // namespace

std::string LuaChunkId(const char* chunkName)
{
    if (chunkName[0] == '=')
        return std::string(chunkName + 1, strnlen(chunkName + 1, kIdSize - 1));
    if (chunkName[0] == '@')
    {
        // The room is 60 - 8 = 52 characters; a longer file name keeps its last 52 behind the
        // dots.
        const std::size_t room = kIdSize - sizeof(" '...' ");
        const char* fileName = chunkName + 1;
        const std::size_t length = std::strlen(fileName);
        if (length > room)
            return "..." + std::string(fileName + (length - room));
        return fileName;
    }
    // The room is 60 - 17 = 43 characters of the first line. Dots follow whenever something was
    // cut, so "x = 1" with a second line after it becomes [string "x = 1..."].
    const std::size_t room = kIdSize - sizeof(" [string \"...\"] ");
    const std::size_t lineLength = std::strcspn(chunkName, "\n\r");
    const std::size_t kept = lineLength < room ? lineLength : room;
    std::string id = "[string \"";
    id.append(chunkName, kept);
    if (chunkName[kept] != '\0')
        id += "...";
    id += "\"]";
    return id;
}

void MarkCompileErrorPosition(lua_State* state, int index, const char* chunkName)
{
    if (lua_type(state, index) != LUA_TSTRING)
        return;
    // Pushing the marked text would shift a negative index, so it is made absolute: with three
    // values on the stack, -1 becomes 3.
    const int absolute = index > 0 ? index : lua_gettop(state) + index + 1;
    std::size_t length = 0;
    const char* text = lua_tolstring(state, absolute, &length);
    if (PushMarked(state, text, length, LuaChunkId(chunkName)))
        lua_replace(state, absolute);
}

void MarkRunErrorPosition(lua_State* state, int index)
{
    if (lua_type(state, index) != LUA_TSTRING)
        return;
    const int absolute = index > 0 ? index : lua_gettop(state) + index + 1;
    std::size_t length = 0;
    const char* text = lua_tolstring(state, absolute, &length);
    lua_Debug frame;
    // Level 0 is the running function itself, so the search starts at its caller. The failed
    // call's frames must still be on the stack, as they are in an error handler.
    for (int level = 1; lua_getstack(state, level, &frame) != 0; ++level)
    {
        // C functions have no current line and can't be the source of a position.
        if (lua_getinfo(state, "Sl", &frame) == 0 || frame.currentline <= 0)
            continue;
        std::string prefix = frame.short_src;
        if (PushMarked(state, text, length, prefix))
        {
            lua_replace(state, absolute);
            return;
        }
    }
}

} // namespace VARO
