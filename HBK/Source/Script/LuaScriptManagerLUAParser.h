#pragma once

#include "Base/AString.h"
#include "Base/Types.h"
#include "Script/LuaScriptManagerParser.h"

namespace VARO {

// One Lua chunk, a Lua file or a Script element of a layout file, compiled
// in a fresh state of its own into a precompiled chunk for the main state.
class LuaScriptManager::LUAParser : public LuaScriptManager::Parser
{
public:
    // An embedded chunk is named with its file's name and its ordinal.
    LUAParser(LuaScriptManager& manager, Queue& request, const Path& path, u32 ordinal, bool embedded);

    bool Run() override;
    void Collect(BasicArray<const XMLParser*>& xmlParsers, BasicArray<const LUAParser*>& luaParsers) override;

    // Empty for empty Lua text.
    const AString& GetChunk() const { return chunk; }
    AString GetChunkName() const;

private:
    bool Compile(LuaPlus::LuaState* compileState);

    AString chunk;
    const u32 ordinal;
    const bool embedded;
};

} // namespace VARO
