#include "Script/LuaScriptManagerLUAParser.h"

#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

namespace VARO {

namespace {

int AppendToChunk(lua_State* /*state*/, const void* bytes, std::size_t size, void* chunk)
{
    static_cast<AString*>(chunk)->Append(bytes, static_cast<u32>(size));
    return 0;
}

} // namespace

LuaScriptManager::LUAParser::LUAParser(LuaScriptManager& owner, Queue& owningRequest, const Path& filePath,
                                       u32 chunkOrdinal, bool isEmbedded)
    : Parser(owner, owningRequest, filePath), ordinal(chunkOrdinal), embedded(isEmbedded)
{
}

AString LuaScriptManager::LUAParser::GetChunkName() const
{
    String name = path.GetName();
    if (embedded)
    {
        name += " # ";
        name.Append(ordinal);
    }
    return name.ToUTF8();
}

bool LuaScriptManager::LUAParser::Run()
{
    if (contents.IsEmpty())
        return true;
    // The main state only loads what was compiled here; compiling in a state
    // of its own keeps it off the main thread.
    LuaPlus::LuaState* compileState = CreateLuaState();
    const bool compiled = compileState != nullptr && Compile(compileState);
    LuaPlus::LuaState::Destroy(compileState);
    if (!compiled)
    {
        TraceFile("Failed to parse LUA file: ", path);
        manager.Fail(request);
    }
    return true;
}

bool LuaScriptManager::LUAParser::Compile(LuaPlus::LuaState* compileState)
{
    const AString name = GetChunkName();
    // Compile errors reach the trace log through the fresh state's reporter.
    if (!LuaLoadBuffer(compileState, contents.GetData(), contents.GetLength(), name.GetData()))
        return false;
    if (IsCancelled())
        return true;
    AString compiled;
    if (compileState->Dump(AppendToChunk, &compiled) != 0)
        return false;
    chunk = std::move(compiled);
    return true;
}

void LuaScriptManager::LUAParser::Collect(BasicArray<const XMLParser*>& /*xmlParsers*/,
                                          BasicArray<const LUAParser*>& luaParsers)
{
    if (!chunk.IsEmpty())
        luaParsers.Append(this);
}

} // namespace VARO
