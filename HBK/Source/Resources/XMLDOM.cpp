#include "Resources/XMLDOM.h"

#include "Base/BasicDeque.h"
#include "Resources/ExpatParser.h"
#include "Resources/ResourceFiles.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

#include <string>

namespace VARO {

namespace {

constexpr char16_t ReplacementCharacter = u'\uFFFD';

// The parser hands out well-formed UTF-8; a sequence that is not is taken as
// U+FFFD all the same, so no byte is read past the end.
class UTF8Decoder
{
public:
    String Decode(const char* bytes, size_t length)
    {
        units.clear();
        const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes);
        size_t i = 0;
        while (i < length)
        {
            const unsigned char lead = data[i];
            if (lead < 0x80)
            {
                units.push_back(lead);
                ++i;
                continue;
            }
            i += DecodeSequence(data + i, length - i);
        }
        return String(units.data(), static_cast<u32>(units.size()));
    }

    String Decode(const char* text) { return Decode(text, std::char_traits<char>::length(text)); }

private:
    size_t DecodeSequence(const unsigned char* data, size_t available)
    {
        const unsigned char lead = data[0];
        const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (size == 1 || size > available)
        {
            units.push_back(ReplacementCharacter);
            return 1;
        }
        char32_t code = lead & (0x7F >> size);
        for (size_t k = 1; k < size; ++k)
        {
            if ((data[k] & 0xC0) != 0x80)
            {
                units.push_back(ReplacementCharacter);
                return k;
            }
            code = (code << 6) | (data[k] & 0x3F);
        }
        if (code >= 0x10000)
        {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
        {
            units.push_back(static_cast<char16_t>(code));
        }
        return size;
    }

    std::u16string units;
};

void AppendUTF8(std::string& out, char32_t code)
{
    if (code < 0x80)
    {
        out.push_back(static_cast<char>(code));
    }
    else if (code < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else if (code < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// A surrogate without its partner (possible only in a name, which is
// written as it is) becomes U+FFFD, so the bytes stay UTF-8.
AString EncodeUTF8(const std::u16string& units)
{
    std::string bytes;
    bytes.reserve(units.size() + units.size() / 8);
    const size_t length = units.size();
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        if (unit < 0x80)
        {
            bytes.push_back(static_cast<char>(unit));
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            AppendUTF8(bytes, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        }
        else
        {
            AppendUTF8(bytes, high || low ? ReplacementCharacter : unit);
        }
    }
    return AString(bytes.data(), static_cast<u32>(bytes.size()));
}

} // namespace

class XMLDOM::ParseContext : public ExpatParser::Handler
{
public:
    explicit ParseContext(XMLDOM& document) : root(&document), parser(*this) {}

    bool Parse(const AString& text) { return parser.Parse(text); }

    void OnStartElement(const char* tagName, const char** attributePairs) override
    {
        if (stack.GetSize() >= MaximumDepth)
        {
            parser.Stop("the elements nest too deeply");
            return;
        }
        XMLDOMNode* element = root;
        // Only the root can hold attributes from before the parse.
        u32 earlierAttributes = element->attributes.GetSize();
        if (!stack.IsEmpty())
        {
            element = new XMLDOMNode();
            // Elements made by parsing keep a null parent.
            stack.GetLast().element->children.Append(RefPointer<XMLDOMNode>(element));
            earlierAttributes = 0;
        }
        element->SetName(decoder.Decode(tagName));
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            element->SetParsedAttribute(decoder.Decode(pair[0]), decoder.Decode(pair[1]), earlierAttributes);
        stack.Append(OpenElement{element, std::string()});
    }

    void OnEndElement(const char* tagName) override
    {
        if (stack.IsEmpty())
        {
            parser.Stop("an end tag without its start");
            return;
        }
        OpenElement& open = stack.GetLast();
        if (open.element->GetName() != decoder.Decode(tagName))
        {
            parser.Stop("the end tag does not match the open element");
            return;
        }
        open.element->SetText(decoder.Decode(open.text.data(), open.text.size()));
        stack.RemoveLast();
    }

    void OnCharacterData(const char* bytes, int length) override
    {
        if (!stack.IsEmpty() && length > 0)
            stack.GetLast().text.append(bytes, static_cast<size_t>(length));
    }

private:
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
    UTF8Decoder decoder;
    ExpatParser parser;
};

XMLDOM::XMLDOM(const String& rootName) : XMLDOMNode(rootName) {}

bool XMLDOM::Parse(const AString& text)
{
    ParseContext context(*this);
    const bool parsed = context.Parse(text);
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
    std::u16string text(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n");
    Replacements replaced;
    if (!WriteUnits(text, 0, replaced))
        return false;
    TraceReplaced(replaced);
    out = EncodeUTF8(text);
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
