#include "Resources/XMLDOMAString.h"

#include "Base/BasicDeque.h"
#include "Base/CString.h"
#include "Resources/XMLDOMNodeAStringTester.h"
#include "Storage/ReadFileToAString.h"

#include <expat.h>

#include <climits>

namespace VARO {

struct XMLDOMAString::ParseContext
{
    // Elements are owned by the tree; the document itself is not counted
    // here, so a document that lives on the stack can parse too.
    struct OpenElement
    {
        XMLDOMNodeAString* element = nullptr;
        AString text;
    };

    XMLDOMNodeAString* root = nullptr;
    BasicDeque<OpenElement> stack;
    XML_Parser parser = nullptr;
    RefPointer<XMLDOMNodeAStringTester> tester;
    bool firstElement = true;
};

void XMLDOMAString::OnStartElement(void* userData, const char* tagName, const char** attributePairs)
{
    ParseContext& context = *static_cast<ParseContext*>(userData);
    if (context.stack.GetSize() >= MaximumDepth)
    {
        XML_StopParser(context.parser, XML_FALSE);
        return;
    }
    XMLDOMNodeAString* element = context.root;
    if (!context.stack.IsEmpty())
    {
        element = new XMLDOMNodeAString();
        context.stack.GetLast().element->AddChild(element);
    }
    element->SetName(AString(tagName, StrLen(tagName)));
    for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
        element->SetAttribute(AString(pair[0], StrLen(pair[0])), AString(pair[1], StrLen(pair[1])));
    if (context.firstElement)
    {
        context.firstElement = false;
        if (context.tester && !context.tester->Test(element))
        {
            XML_StopParser(context.parser, XML_FALSE);
            return;
        }
    }
    context.stack.Append(ParseContext::OpenElement{element, AString()});
}

void XMLDOMAString::OnEndElement(void* userData, const char* tagName)
{
    ParseContext& context = *static_cast<ParseContext*>(userData);
    ParseContext::OpenElement& open = context.stack.GetLast();
    const AString& name = open.element->GetName();
    if (name.GetLength() != StrLen(tagName) || StrNCmp(name.GetData(), tagName, name.GetLength()) != 0)
    {
        XML_StopParser(context.parser, XML_FALSE);
        return;
    }
    open.element->SetText(open.text);
    context.stack.RemoveLast();
}

void XMLDOMAString::OnCharacterData(void* userData, const char* bytes, int length)
{
    ParseContext& context = *static_cast<ParseContext*>(userData);
    if (!context.stack.IsEmpty() && length > 0)
        context.stack.GetLast().text.Append(bytes, static_cast<u32>(length));
}

bool XMLDOMAString::Parse(const AString& text, XMLDOMNodeAStringTester* tester)
{
    bool parsed = false;
    if (text.GetLength() <= static_cast<u32>(INT_MAX))
    {
        ParseContext context;
        context.root = this;
        context.tester = tester;
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (parser != nullptr)
        {
            context.parser = parser;
            XML_SetUserData(parser, &context);
            XML_SetElementHandler(parser, &XMLDOMAString::OnStartElement, &XMLDOMAString::OnEndElement);
            XML_SetCharacterDataHandler(parser, &XMLDOMAString::OnCharacterData);
            parsed = XML_Parse(parser, text.GetData(), static_cast<int>(text.GetLength()), XML_TRUE) !=
                     XML_STATUS_ERROR;
            XML_ParserFree(parser);
        }
    }
    if (!parsed)
        RemoveContent();
    return parsed;
}

bool XMLDOMAString::Load(const Path& path, XMLDOMNodeAStringTester* tester)
{
    AString text;
    if (!ReadFileToAString(path, text))
        return false;
    return Parse(text, tester);
}

bool XMLDOMAString::Load(File* file, XMLDOMNodeAStringTester* tester)
{
    AString text;
    if (!ReadFileToAString(file, text))
        return false;
    return Parse(text, tester);
}

} // namespace VARO
