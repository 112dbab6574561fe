#include "Resources/XMLDOM.h"

#include "Base/BasicDeque.h"
#include "Resources/ExpatParser.h"
#include "Resources/ResourceFiles.h"
#include "Resources/XMLNameCache.h"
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

char32_t CodeAt(const std::u16string& units, size_t& i)
{
    const char16_t unit = units[i];
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
    {
        ++i;
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i] - 0xDC00);
    }
    // A surrogate without its partner (possible only in a name, which is
    // written as it is) becomes U+FFFD, so the bytes stay UTF-8.
    return ReplacementCharacter;
}

u32 UTF8Length(char32_t code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

char* PutUTF8(char* out, char32_t code)
{
    switch (UTF8Length(code))
    {
    case 1:
        *out++ = static_cast<char>(code);
        break;
    case 2:
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
        break;
    case 3:
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
        break;
    default:
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
        break;
    }
    return out;
}

// Measured first, so the bytes are written once into their own buffer.
// False when they would not fit in an AString.
bool EncodeUTF8(const std::u16string& units, AString& bytes)
{
    u64 length = 0;
    for (size_t i = 0; i < units.size(); ++i)
        length += UTF8Length(CodeAt(units, i));
    if (length == 0 || length >= AString::npos || !bytes.Reserve(static_cast<u32>(length), true))
        return false;
    char* out = bytes.GetBuffer();
    for (size_t i = 0; i < units.size(); ++i)
        out = PutUTF8(out, CodeAt(units, i));
    bytes.SetLength(static_cast<u32>(length));
    return true;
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
        element->name = Name(tagName);
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            element->SetParsedAttribute(Name(pair[0]), decoder.Decode(pair[1]), earlierAttributes);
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
        if (open.element->GetName() != Name(tagName))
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
    String Name(const char* name)
    {
        return names.Get(name, [this](const char* bytes, size_t length) { return decoder.Decode(bytes, length); });
    }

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
    XMLNameCache<String> names;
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
    std::u16string text;
    text.reserve(64 + EstimateUnits(0));
    text.append(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n");
    Replacements replaced;
    if (!WriteUnits(text, 0, replaced))
        return false;
    AString bytes;
    if (!EncodeUTF8(text, bytes))
        return false;
    TraceReplaced(replaced);
    out = bytes;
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
