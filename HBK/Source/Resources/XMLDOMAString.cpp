#include "Resources/XMLDOMAString.h"

#include "Base/AStringPool.h"
#include "Base/CString.h"
#include "Resources/ExpatParser.h"
#include "Resources/XMLDOMNodeAStringTester.h"
#include "Resources/XMLNameCache.h"
#include "Storage/ReadFileToAString.h"

#include <string>
#include <vector>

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
        if (depth >= MaximumDepth)
        {
            parser.Stop("the elements nest too deeply");
            return;
        }
        if (depth != 0 && (open[depth - 1].element == nullptr || !KeptByTester(tagName)))
        {
            // Left out with all it holds; its depth still counts.
            Push(nullptr);
            return;
        }
        XMLDOMNodeAString* element = root;
        // Only the root can hold attributes from before the parse.
        u32 earlierAttributes = element->GetAttributes().GetSize();
        if (depth != 0)
        {
            element = new (arena) XMLDOMNodeAString();
            open[depth - 1].element->AddChild(element);
            earlierAttributes = 0;
        }
        element->name = Name(tagName);
        u32 attributeCount = 0;
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            ++attributeCount;
        element->attributes.Reserve(earlierAttributes + attributeCount);
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            element->SetParsedAttribute(Attribute{Name(pair[0]), values.Make(pair[1], StrLen(pair[1]))}, earlierAttributes);
        if (firstElement)
        {
            firstElement = false;
            if (tester && !tester->Test(element))
            {
                parser.Stop("the root element was refused");
                return;
            }
        }
        Push(element);
    }

    // The parser has checked that the end tag matches its start; the stack
    // is empty only when a start was refused, and the parser then stops.
    void OnEndElement(const char*) override
    {
        if (depth == 0)
        {
            parser.Stop("an end tag without its start");
            return;
        }
        OpenElement& top = open[--depth];
        path.pop_back();
        if (top.element != nullptr)
            top.element->SetTextBytes(top.text.data(), static_cast<u32>(top.text.size()), &values);
        top.text.clear();
    }

    void OnCharacterData(const char* bytes, int length) override
    {
        if (depth != 0 && length > 0 && open[depth - 1].element != nullptr)
            open[depth - 1].text.append(bytes, static_cast<size_t>(length));
    }

private:
    AString Name(const char* name)
    {
        return names.Get(name, [](const char* bytes, size_t length) { return AString(bytes, static_cast<u32>(length)); });
    }

    bool KeptByTester(const char* tagName)
    {
        return !tester || tester->Keep(path.data(), static_cast<u32>(path.size()), tagName);
    }

    // Null for an element left out of the tree.
    void Push(XMLDOMNodeAString* element)
    {
        if (depth == open.size())
            open.emplace_back();
        open[depth++].element = element;
        path.push_back(element);
    }

    // Elements are owned by the tree; the document itself is not counted
    // here, so a document that lives on the stack can parse too. Entries stay
    // when their element ends, so the next element at that depth reuses the
    // text's storage.
    struct OpenElement
    {
        XMLDOMNodeAString* element = nullptr;
        std::string text;
    };

    XMLDOMNodeAString* root = nullptr;
    XMLDOMNodeArena arena;
    std::vector<OpenElement> open;
    // The open elements again, as the tester is shown them.
    std::vector<const XMLDOMNodeAString*> path;
    u32 depth = 0;
    RefPointer<XMLDOMNodeAStringTester> tester;
    bool firstElement = true;
    XMLNameCache<AString> names;
    AStringPool values;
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
