/*
 * Compiles and runs Lua text so that a failure comes back as false and is reported to the script's
 * reporter. Run errors pass through LuaErrorHandler, compile errors through LuaLoadBuffer; both
 * mark the position in the error text and hand it to ReportLuaError, which splits it at the marker
 * inside a protected call of its own. The wide and string loaders end in LuaLoadBuffer, so its
 * refusal of precompiled chunks covers them too.
 */
#include "Script/LuaProtectedCall.h"

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/TextEncoding.h"
#include "Base/TraceHook.h"
#include "Script/LuaErrorPosition.h"
#include "Script/LuaState.h"
#include "Script/LuaValueConversions.h"

#include <cstring>

// Lua errors unwind with longjmp: no object with a destructor may be alive
// across a Lua call that can fail.

namespace VARO {

namespace {

// Points into the Lua string without copying, so it is good only while that string stays on the
// stack. It has no destructor that a Lua error could skip. The defaults mean that no position was
// found.
struct ErrorPosition
{
    const char* source = nullptr;
    std::size_t sourceLength = 0;
    lua_Integer line = 0;
};

// Reads "<source>:<line>: " before the marker. The source is the chunk name
// inside Lua's [string "..."] form, else the whole short source.
ErrorPosition ReadPosition(const char* text, const char* marker)
{
    ErrorPosition position;
    const char* end = marker;
    // The shortest prefix accepted is ":1: ", four characters with an empty source.
    if (end - text < 4 || end[-1] != ' ' || end[-2] != ':')
        return position;
    const char* digits = end - 2;
    while (digits > text && digits[-1] >= '0' && digits[-1] <= '9')
        --digits;
    if (digits == end - 2 || digits == text || digits[-1] != ':')
        return position;
    for (const char* digit = digits; digit < end - 2; ++digit)
        position.line = position.line * 10 + (*digit - '0');
    const char* sourceStart = text;
    const char* sourceEnd = digits - 1;
    constexpr char kOpening[] = "[string \"";
    const std::size_t openingLength = sizeof(kOpening) - 1;
    // The 2 stands for the closing quote and bracket. Without it, [string "] would match with its
    // single quote counted twice, and the length below would come out negative.
    if (static_cast<std::size_t>(sourceEnd - sourceStart) >= openingLength + 2 &&
        std::memcmp(sourceStart, kOpening, openingLength) == 0 && sourceEnd[-1] == ']' &&
        sourceEnd[-2] == '"')
    {
        sourceStart += openingLength;
        sourceEnd -= 2;
    }
    position.source = sourceStart;
    position.sourceLength = static_cast<std::size_t>(sourceEnd - sourceStart);
    return position;
}

// Pushes message, source and line of the error text at the index.
void PushReportArguments(lua_State* state, int index)
{
    std::size_t length = 0;
    // The type is tested first because lua_tolstring would also convert a number, and change it in
    // place on the stack.
    const char* text = lua_type(state, index) == LUA_TSTRING ? lua_tolstring(state, index, &length) : nullptr;
    // Searches by length, since a Lua string may contain zero bytes.
    const char* marker = text != nullptr
                             ? static_cast<const char*>(std::memchr(text, kLuaErrorPositionMarker, length))
                             : nullptr;
    if (marker == nullptr)
    {
        lua_pushnil(state);
        lua_pushnil(state);
        lua_pushinteger(state, 0);
        return;
    }
    // The message begins with the marker byte itself: a marker at offset 8 of a 20-byte text gives
    // a message of 12 bytes.
    lua_pushlstring(state, marker, length - static_cast<std::size_t>(marker - text));
    const ErrorPosition position = ReadPosition(text, marker);
    if (position.source != nullptr)
        lua_pushlstring(state, position.source, position.sourceLength);
    else
        lua_pushnil(state);
    lua_pushinteger(state, position.line);
}

// Runs as a protected function of its own, so that errors from the global lookup, from pushing the
// strings or from the reporter all end in ReportLuaError's lua_pcall. Index 1 is the error value.
int ReportInProtectedMode(lua_State* state)
{
    lua_getglobal(state, "_ERRORREPORTER");
    if (!lua_isfunction(state, -1))
        return 0;
    PushReportArguments(state, 1);
    lua_call(state, 3, 0);
    return 0;
}

void ReportRefusedChunk(lua_State* state, const char* chunkName)
{
    {
        const std::string id = LuaChunkId(chunkName);
        lua_pushlstring(state, id.data(), id.size());
    }
    lua_pushfstring(state, ":1: %cprecompiled chunks are not loaded, only Lua text", kLuaErrorPositionMarker);
    lua_concat(state, 2);
    ReportLuaError(state);
    lua_pop(state, 1);
}

} // namespace

bool LuaPCall(LuaPlus::LuaState* state, int argumentCount, int resultCount)
{
    return LuaPCall(state->GetCState(), argumentCount, resultCount);
}

bool LuaPCall(lua_State* state, int argumentCount, int resultCount)
{
    lua_checkstack(state, 1);
    // With 5 values on the stack and 2 arguments the function is at 3. The handler is inserted
    // there and the function moves to 4. On success removing the handler lets the results start at
    // 3; on failure the top is cut to 2, which drops handler and error value together.
    const int functionIndex = lua_gettop(state) - argumentCount;
    lua_pushcfunction(state, LuaErrorHandler);
    lua_insert(state, functionIndex);
    const bool succeeded = lua_pcall(state, argumentCount, resultCount, functionIndex) == 0;
    if (succeeded)
        lua_remove(state, functionIndex);
    else
        lua_settop(state, functionIndex - 1);
    return succeeded;
}

int LuaErrorHandler(lua_State* state)
{
    // Lua calls the message handler before it unwinds the stack, so the failing function can still
    // be found here.
    MarkRunErrorPosition(state, 1);
    ReportLuaError(state);
    return 0;
}

void ReportLuaError(LuaPlus::LuaState* state)
{
    ReportLuaError(state->GetCState());
}

void ReportLuaError(lua_State* state)
{
    lua_checkstack(state, 6);
    lua_pushcfunction(state, ReportInProtectedMode);
    // A copy is passed as the argument, so the caller's error value stays on top.
    lua_pushvalue(state, -2);
    // No message handler is given: LuaErrorHandler would report an error of the reporter to the
    // reporter again.
    if (lua_pcall(state, 1, 0, 0) != 0)
        lua_pop(state, 1);
}

bool LuaLoadBuffer(LuaPlus::LuaState* state, const char* buffer, std::size_t length, const char* chunkName)
{
    return LuaLoadBuffer(state->GetCState(), buffer, length, chunkName);
}

bool LuaLoadBuffer(lua_State* state, const char* buffer, std::size_t length, const char* chunkName)
{
    if (chunkName == nullptr)
        chunkName = "?";
    // Lua takes any chunk that begins with the escape byte as precompiled.
    if (length != 0 && buffer[0] == LUA_SIGNATURE[0])
    {
        ReportRefusedChunk(state, chunkName);
        return false;
    }
    // An empty buffer compiles to a function that does nothing. Compiling calls no message
    // handler, so its errors are marked and reported here.
    if (luaL_loadbuffer(state, buffer, length, chunkName) == 0)
        return true;
    MarkCompileErrorPosition(state, -1, chunkName);
    ReportLuaError(state);
    lua_pop(state, 1);
    return false;
}

bool LuaLoadWideBuffer(LuaPlus::LuaState* state, const UniChar* text, std::size_t length,
                       const char* chunkName)
{
    const AString bytes =
        EncodeString(TextEncoding::UTF8, String(text, static_cast<u32>(length)), 0, String::npos);
    return LuaLoadBuffer(state, bytes.GetData(), bytes.GetLength(), chunkName);
}

bool LuaLoadString(LuaPlus::LuaState* state, const char* text)
{
    return LuaLoadBuffer(state, text, std::strlen(text), text);
}

bool LuaDoString(LuaPlus::LuaState* state, const char* text)
{
    // A failed load leaves no function to call, so the call is skipped.
    return LuaLoadString(state, text) && LuaPCall(state, 0, LUA_MULTRET);
}

int LuaPanicHandler(lua_State* state)
{
    std::size_t length = 0;
    const char* text = lua_tolstring(state, -1, &length);
    String line("PANIC: unprotected error in call to Lua API (");
    // An error value that is neither string nor number has no text and is traced as empty.
    line += LuaBytesToString(text != nullptr ? text : "", length);
    line += ")";
    Trace(line, true);
    return 0;
}

} // namespace VARO
