#include "Script/LuaScriptManagerParser.h"

#include "Storage/Directory.h"

namespace VARO {

LuaScriptManager::Parser::Parser(LuaScriptManager& owner, Queue& owningRequest, const Path& filePath)
    : manager(owner), request(owningRequest), path(filePath)
{
}

LuaScriptManager::Parser::~Parser() = default;

bool LuaScriptManager::Parser::Run()
{
    return true;
}

void LuaScriptManager::Parser::Collect(BasicArray<const XMLParser*>& xmlParsers,
                                       BasicArray<const LUAParser*>& luaParsers)
{
    for (Parser* child : children)
    {
        // A file included again, or included by a file it includes, stays
        // at its first place.
        if (child->collected)
            continue;
        child->collected = true;
        child->Collect(xmlParsers, luaParsers);
    }
}

} // namespace VARO
