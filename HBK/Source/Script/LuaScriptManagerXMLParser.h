#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Resources/XMLDOMNode.h"
#include "Script/LuaScriptManagerParser.h"

namespace VARO {

// A layout file: includes join the request, Script elements become chunks,
// and every other top-level element is a layout, marked with its file.
class LuaScriptManager::XMLParser : public LuaScriptManager::Parser
{
public:
    using Parser::Parser;

    bool Run() override;
    void Collect(BasicArray<const XMLParser*>& xmlParsers, BasicArray<const LUAParser*>& luaParsers) override;

    // In document order; read on the main thread once the request is parsed.
    const BasicArray<RefPointer<XMLDOMNode>>& GetLayouts() const { return layouts; }

private:
    void HandleElement(XMLDOMNode& element);

    BasicArray<RefPointer<XMLDOMNode>> layouts;
};

} // namespace VARO
