#include "Resources/XMLDOM.h"

#include "Base/BasicDeque.h"
#include "Base/CString.h"
#include "Resources/ResourceFiles.h"
#include "Base/TextEncoding.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

#include <expat.h>

#include <climits>
#include <string>

namespace VARO {

namespace {

String DecodeUTF8(const char* bytes, u32 length)
{
    if (length == 0)
        return String();
    return DecodeString(TextEncoding::UTF8, bytes, length);
}

String DecodeUTF8(const char* text)
{
    return DecodeUTF8(text, StrLen(text));
}

} // namespace

struct XMLDOM::ParseContext
{
    // Elements are owned by the tree; the document itself is not counted
    // here, so a document that lives on the stack can parse too.
    struct OpenElement
    {
        XMLDOMNode* element = nullptr;
        // Collected as bytes and decoded once, so a chunk boundary never
        // splits a character.
        std::string text;
    };

    XMLDOMNode* root = nullptr;
    BasicDeque<OpenElement> stack;
    XML_Parser parser = nullptr;
};

XMLDOM::XMLDOM(const String& rootName) : XMLDOMNode(rootName) {}

void XMLDOM::OnStartElement(void* userData, const char* tagName, const char** attributePairs)
{
    ParseContext& context = *static_cast<ParseContext*>(userData);
    if (context.stack.GetSize() >= MaximumDepth)
    {
        XML_StopParser(context.parser, XML_FALSE);
        return;
    }
    XMLDOMNode* element = context.root;
    if (!context.stack.IsEmpty())
    {
        element = new XMLDOMNode();
        // Elements made by parsing keep a null parent.
        context.stack.GetLast().element->children.Append(RefPointer<XMLDOMNode>(element));
    }
    element->SetName(DecodeUTF8(tagName));
    for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
        element->SetAttribute(DecodeUTF8(pair[0]), DecodeUTF8(pair[1]));
    context.stack.Append(ParseContext::OpenElement{element, std::string()});
}

void XMLDOM::OnEndElement(void* userData, const char* tagName)
{
    ParseContext& context = *static_cast<ParseContext*>(userData);
    ParseContext::OpenElement& open = context.stack.GetLast();
    if (open.element->GetName() != DecodeUTF8(tagName))
    {
        XML_StopParser(context.parser, XML_FALSE);
        return;
    }
    open.element->SetText(DecodeUTF8(open.text.data(), static_cast<u32>(open.text.size())));
    context.stack.RemoveLast();
}

void XMLDOM::OnCharacterData(void* userData, const char* bytes, int length)
{
    ParseContext& context = *static_cast<ParseContext*>(userData);
    if (!context.stack.IsEmpty() && length > 0)
        context.stack.GetLast().text.append(bytes, static_cast<size_t>(length));
}

bool XMLDOM::Parse(const AString& text)
{
    bool parsed = false;
    if (text.GetLength() <= static_cast<u32>(INT_MAX))
    {
        ParseContext context;
        context.root = this;
        XML_Parser parser = XML_ParserCreate(nullptr);
        if (parser != nullptr)
        {
            context.parser = parser;
            XML_SetUserData(parser, &context);
            XML_SetElementHandler(parser, &XMLDOM::OnStartElement, &XMLDOM::OnEndElement);
            XML_SetCharacterDataHandler(parser, &XMLDOM::OnCharacterData);
            parsed = XML_Parse(parser, text.GetData(), static_cast<int>(text.GetLength()), XML_TRUE) !=
                     XML_STATUS_ERROR;
            XML_ParserFree(parser);
        }
    }
    if (!parsed)
        RemoveContent();
    return parsed;
}

bool XMLDOM::Load(const Path& path)
{
    AString text;
    if (!ReadFileToAString(path, text))
        return false;
    return Parse(text);
}

bool XMLDOM::Load(File* file)
{
    AString text;
    if (!ReadFileToAString(file, text))
        return false;
    return Parse(text);
}

bool XMLDOM::ToUTF8(AString& out) const
{
    String text("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n");
    if (!Write(text, 0))
        return false;
    out = EncodeString(TextEncoding::UTF8, text, 0, text.GetLength());
    return true;
}

bool XMLDOM::Save(File* file) const
{
    AString text;
    if (file == nullptr || !ToUTF8(text))
        return false;
    if (!file->SetSize(0))
        return false;
    return file->WriteAt(0, text.GetLength(), text.GetData(), nullptr);
}

bool XMLDOM::Save(const Path& path) const
{
    AString text;
    if (!ToUTF8(text))
        return false;
    return ReplaceFileContents(path, text.GetData(), text.GetLength());
}

} // namespace VARO
