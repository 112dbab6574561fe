/*
 * Parses a layout file and sorts its top-level elements. Includes and script text go to the
 * manager as further work for the same request, with this parser as their parent, and the other
 * elements are kept as layouts. Collect lists the parser itself only after its children have been
 * visited.
 */
#include "Script/LuaScriptManagerXMLParser.h"

#include "Resources/XMLDOM.h"

namespace VARO {

bool LuaScriptManager::XMLParser::Run()
{
    RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!document->Parse(contents))
    {
        TraceFile("Failed to parse XML layout file: ", path);
        // The failure is carried by the request; the operation itself still ends normally.
        manager.Fail(request);
        return true;
    }
    if (IsCancelled())
        return true;
    // Layouts stay; the document with its includes and scripts goes.
    for (const RefPointer<XMLDOMNode>& element : document->GetChildren())
        HandleElement(*element);
    return true;
}

void LuaScriptManager::XMLParser::HandleElement(XMLDOMNode& element)
{
    const String& name = element.GetName();
    if (name == String("Include"))
    {
        String file;
        if (element.GetAttribute(String("file"), file))
            manager.IncludeFile(request, file, *this);
        else
            TraceFile("XML layout file: ", path, " has <Include> tag but no file attribute.");
        return;
    }
    if (name == String("Script"))
    {
        manager.AddScriptChunk(request, element.GetText().ToUTF8(), *this);
        return;
    }
    element.SetAttribute(String("LuaScriptManagerSourceFile"), path.GetString(true));
    // The counted reference keeps the element once the document is released.
    layouts.Append(RefPointer<XMLDOMNode>(&element));
}

void LuaScriptManager::XMLParser::Collect(BasicArray<const XMLParser*>& xmlParsers,
                                          BasicArray<const LUAParser*>& luaParsers)
{
    Parser::Collect(xmlParsers, luaParsers);
    xmlParsers.Append(this);
}

} // namespace VARO
