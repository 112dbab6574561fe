#include "Resources/XMLDOMAString.h"

#include "Base/BasicDeque.h"
#include "Base/CString.h"
#include "Resources/ExpatParser.h"
#include "Resources/XMLDOMNodeAStringTester.h"
#include "Resources/XMLNameCache.h"
#include "Storage/ReadFileToAString.h"

namespace VARO {

class XMLDOMAString::ParseContext : public ExpatParser::Handler
{
public:
    ParseContext(XMLDOMAString& document, XMLDOMNodeAStringTester* rootTester)
        : root(&document), tester(rootTester), parser(*this)
    {
    }

    bool Parse(const AString& text) { return parser.Parse(text); }

    void OnStartElement(const char* tagName, const char** attributePairs) override
    {
        if (stack.GetSize() >= MaximumDepth)
        {
            parser.Stop("the elements nest too deeply");
            return;
        }
        XMLDOMNodeAString* element = root;
        // Only the root can hold attributes from before the parse.
        u32 earlierAttributes = element->GetAttributes().GetSize();
        if (!stack.IsEmpty())
        {
            element = new XMLDOMNodeAString();
            stack.GetLast().element->AddChild(element);
            earlierAttributes = 0;
        }
        element->name = Name(tagName);
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            element->SetParsedAttribute(Name(pair[0]), AString(pair[1], StrLen(pair[1])), earlierAttributes);
        if (firstElement)
        {
            firstElement = false;
            if (tester && !tester->Test(element))
            {
                parser.Stop("the root element was refused");
                return;
            }
        }
        stack.Append(OpenElement{element, AString()});
    }

    void OnEndElement(const char* tagName) override
    {
        // Expat checks that end tags match; the stack is empty only when a
        // start was refused, and the parser then stops.
        if (stack.IsEmpty())
        {
            parser.Stop("an end tag without its start");
            return;
        }
        OpenElement& open = stack.GetLast();
        const AString& name = open.element->GetName();
        if (name.GetLength() != StrLen(tagName) || StrNCmp(name.GetData(), tagName, name.GetLength()) != 0)
        {
            parser.Stop("the end tag does not match the open element");
            return;
        }
        open.element->SetText(open.text);
        stack.RemoveLast();
    }

    void OnCharacterData(const char* bytes, int length) override
    {
        if (!stack.IsEmpty() && length > 0)
            stack.GetLast().text.Append(bytes, static_cast<u32>(length));
    }

private:
    AString Name(const char* name)
    {
        return names.Get(name, [](const char* bytes, size_t length) { return AString(bytes, static_cast<u32>(length)); });
    }

    // Elements are owned by the tree; the document itself is not counted
    // here, so a document that lives on the stack can parse too.
    struct OpenElement
    {
        XMLDOMNodeAString* element = nullptr;
        AString text;
    };

    XMLDOMNodeAString* root = nullptr;
    BasicDeque<OpenElement> stack;
    RefPointer<XMLDOMNodeAStringTester> tester;
    bool firstElement = true;
    XMLNameCache<AString> names;
    ExpatParser parser;
};

bool XMLDOMAString::Parse(const AString& text, XMLDOMNodeAStringTester* tester)
{
    ParseContext context(*this, tester);
    const bool parsed = context.Parse(text);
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
