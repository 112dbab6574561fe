#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Operation.h"
#include "Script/LuaScriptManager.h"
#include "Storage/Path.h"

namespace VARO {

// One file of a request, parsed as an operation; the plain parser is the
// root of a request and parses nothing. Its children are the files it
// includes and the chunks it holds, in document order; an include of a file
// that another parser of the request reads is a child too, so that where a
// shared file's chunks run does not depend on which parser got there first.
class LuaScriptManager::Parser : public Operation
{
public:
    Parser(LuaScriptManager& manager, Queue& request, const Path& path);
    ~Parser() override;

    bool Run() override;

    // Appends, depth first in document order, every parser below this one
    // the first time it is reached, layout files after their children.
    virtual void Collect(BasicArray<const XMLParser*>& xmlParsers, BasicArray<const LUAParser*>& luaParsers);

    const Path& GetPath() const { return path; }
    void SetContents(AString&& bytes) { contents = std::move(bytes); }
    // Under the queue mutex.
    void AddChild(Parser* child) { children.Append(child); }
    u32 GetChildCount() const { return children.GetSize(); }

protected:
    LuaScriptManager& manager;
    // The request owns its parsers.
    Queue& request;
    Path path;
    // The file's bytes, or the text of a Script element.
    AString contents;

private:
    BasicArray<Parser*> children;
    bool collected = false;
};

} // namespace VARO
