#include "Resources/XMLDOM.h"

#include "Base/RefusalTrace.h"
#include "Base/StringQt.h"
#include "Resources/ExpatParser.h"
#include "Resources/ResourceFiles.h"
#include "Resources/XMLNameCache.h"
#include "Storage/File.h"
#include "Storage/Path.h"
#include "Storage/ReadFileToAString.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace VARO {

namespace {

// The parser hands out well-formed UTF-8; a sequence that is not is taken as
// U+FFFD all the same, so no byte is read past the end.
class UTF8Decoder
{
public:
    String Decode(const char* bytes, size_t length)
    {
        DecodeUnits(bytes, length);
        return String(units.data(), static_cast<u32>(units.size()));
    }

    // Valid until the next call.
    const std::u16string& DecodeUnits(const char* bytes, size_t length)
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
        return units;
    }

private:
    size_t DecodeSequence(const unsigned char* data, size_t available)
    {
        const unsigned char lead = data[0];
        const size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (size == 1 || size > available)
        {
            units.push_back(String::ReplacementCharacter);
            return 1;
        }
        char32_t code = lead & (0x7F >> size);
        for (size_t k = 1; k < size; ++k)
        {
            if ((data[k] & 0xC0) != 0x80)
            {
                units.push_back(String::ReplacementCharacter);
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
    return String::ReplacementCharacter;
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

// Hands out Strings that share one platform string without counting each on
// the way out: the count is raised once by a reserve, and what was not handed
// out is given back when the text is let go. Each String still drops its own
// count when it goes, so the text lives exactly as long as the last of them,
// and a change to one copies it out first.
class SharedText
{
public:
    SharedText() = default;
    explicit SharedText(QString&& text) : whole(std::move(text))
    {
        if (QArrayData* data = whole.data_ptr().d)
        {
            data->ref_.fetchAndAddRelaxed(Reserve);
            unused = Reserve;
        }
    }
    SharedText(SharedText&& other) noexcept
        : whole(std::move(other.whole)), unused(std::exchange(other.unused, 0))
    {
    }
    SharedText& operator=(SharedText&& other) noexcept
    {
        if (this != &other)
        {
            GiveBackReserve();
            whole = std::move(other.whole);
            unused = std::exchange(other.unused, 0);
        }
        return *this;
    }
    ~SharedText() { GiveBackReserve(); }

    // The text's own units, to fill before they are shared.
    char16_t* Units() { return whole.data_ptr().data(); }

    // `length` units from `start`, which lies in the text and has a
    // terminator after them.
    String Share(const char16_t* start, size_t length)
    {
        QStringPrivate& data = whole.data_ptr();
        if (data.d == nullptr)
            return String();
        if (unused != 0)
            --unused;
        else
            data.d->ref();
        return StringQt::Make(
            QString(QStringPrivate(data.d, const_cast<char16_t*>(start), static_cast<qsizetype>(length))));
    }

    String ShareAll() { return Share(whole.data_ptr().data(), static_cast<size_t>(whole.size())); }

private:
    static constexpr int Reserve = 1 << 24;

    void GiveBackReserve()
    {
        if (unused != 0)
            whole.data_ptr().d->ref_.fetchAndAddOrdered(-unused);
        unused = 0;
    }

    QString whole;
    int unused = 0;
};

// The parsed values and text lines of one document share a few large blocks
// instead of one allocation each.
class TextBlocks
{
public:
    // Most values are ASCII: those are widened as they are read, the rest
    // go through the decoder.
    String FromUTF8(const char* bytes, size_t length, UTF8Decoder& decoder)
    {
        if (length == 0)
            return String();
        if (length <= LargestShared)
        {
            char16_t* start = Room(length);
            unsigned char bits = 0;
            for (size_t i = 0; i < length; ++i)
            {
                const unsigned char byte = static_cast<unsigned char>(bytes[i]);
                bits |= byte;
                start[i] = byte;
            }
            if (bits < 0x80)
                return Share(start, length);
            next = start;
        }
        return FromUnits(decoder.DecodeUnits(bytes, length));
    }

    String FromUnits(const std::u16string& units)
    {
        if (units.size() > LargestShared)
            return String(units.data(), static_cast<u32>(units.size()));
        if (units.empty())
            return String();
        char16_t* start = Room(units.size());
        std::copy(units.begin(), units.end(), start);
        return Share(start, units.size());
    }

private:
    static constexpr size_t BlockUnits = 4096;
    // Longer texts get their own allocation, so a block wastes little.
    static constexpr size_t LargestShared = 256;

    // Room for `length` units and the terminator the platform's string
    // expects after them.
    char16_t* Room(size_t length)
    {
        if (static_cast<size_t>(end - next) < length + 1)
        {
            // The Strings keep the old block as long as they need it.
            block = SharedText(QString(static_cast<qsizetype>(BlockUnits), Qt::Uninitialized));
            next = block.Units();
            end = next + BlockUnits;
        }
        char16_t* start = next;
        next += length + 1;
        return start;
    }

    String Share(char16_t* start, size_t length)
    {
        start[length] = u'\0';
        return block.Share(start, length);
    }

    SharedText block;
    char16_t* next = nullptr;
    char16_t* end = nullptr;
};

// What String::Trim takes off that is also one byte of UTF-8.
bool IsASCIITrimmed(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
}

} // namespace

class XMLDOM::ParseContext : public ExpatParser::Handler
{
public:
    explicit ParseContext(XMLDOM& document) : root(&document), parser(*this) {}

    bool Parse(const AString& text) { return parser.Parse(text); }
    const String& GetErrorText() const { return parser.GetErrorText(); }

    void OnStartElement(const char* tagName, const char** attributePairs) override
    {
        if (depth >= MaximumDepth)
        {
            parser.Stop("the elements nest too deeply");
            return;
        }
        XMLDOMNode* element = root;
        // Only the root can hold attributes from before the parse.
        u32 earlierAttributes = element->attributes.GetSize();
        if (depth != 0)
        {
            element = new (arena) XMLDOMNode();
            // Elements made by parsing keep a null parent.
            open[depth - 1].element->children.Append(RefPointer<XMLDOMNode>(element));
            earlierAttributes = 0;
        }
        element->name = Name(tagName);
        u32 attributeCount = 0;
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            ++attributeCount;
        element->attributes.Reserve(earlierAttributes + attributeCount);
        for (const char** pair = attributePairs; pair[0] != nullptr; pair += 2)
            element->SetParsedAttribute(Attribute{Name(pair[0]), Value(pair[1])}, earlierAttributes);
        Push(element);
    }

    // The parser has checked that the end tag matches its start.
    void OnEndElement(const char*) override
    {
        if (depth == 0)
        {
            parser.Stop("an end tag without its start");
            return;
        }
        OpenElement& top = open[--depth];
        SetTextLines(*top.element, top.text);
        top.text.clear();
    }

    void OnCharacterData(const char* bytes, int length) override
    {
        if (depth != 0 && length > 0)
            open[depth - 1].text.append(bytes, static_cast<size_t>(length));
    }

private:
    // Elements are owned by the tree; the document itself is not counted
    // here, so a document that lives on the stack can parse too. Entries stay
    // when their element ends, so the next element at that depth reuses the
    // text's storage.
    struct OpenElement
    {
        XMLDOMNode* element = nullptr;
        // Collected as bytes and decoded once, so a chunk boundary never
        // splits a character.
        std::string text;
    };

    void Push(XMLDOMNode* element)
    {
        if (depth == open.size())
            open.emplace_back();
        open[depth++].element = element;
    }

    String Name(const char* name)
    {
        return names
            .Get(name,
                 [this](const char* bytes, size_t length)
                 { return SharedText(QString(StringQt::Get(decoder.Decode(bytes, length)))); })
            .ShareAll();
    }

    String Value(const char* value) { return texts.FromUTF8(value, std::strlen(value), decoder); }

    // As SetText on the decoded text, without decoding the lines that are
    // only white space: most text between elements is indentation.
    void SetTextLines(XMLDOMNode& element, const std::string& text)
    {
        element.textLines.Clear();
        const char* bytes = text.data();
        const size_t length = text.size();
        size_t start = 0;
        while (start <= length)
        {
            size_t end = start;
            while (end < length && bytes[end] != '\n')
                ++end;
            size_t first = start;
            size_t last = end;
            while (first < last && IsASCIITrimmed(bytes[first]))
                ++first;
            while (last > first && IsASCIITrimmed(bytes[last - 1]))
                --last;
            if (last > first)
            {
                String line = texts.FromUTF8(bytes + first, last - first, decoder);
                line.Trim();
                if (!line.IsEmpty())
                    element.textLines.Append(std::move(line));
            }
            start = end + 1;
        }
    }

    XMLDOMNode* root = nullptr;
    XMLDOMNodeArena arena;
    std::vector<OpenElement> open;
    u32 depth = 0;
    UTF8Decoder decoder;
    TextBlocks texts;
    XMLNameCache<SharedText> names;
    ExpatParser parser;
};

XMLDOM::XMLDOM(const String& rootName) : XMLDOMNode(rootName) {}

bool XMLDOM::Parse(const AString& text)
{
    return ParseFrom(text, String());
}

bool XMLDOM::Load(const Path& path)
{
    AString text;
    if (!ReadFileToAString(path, text))
        return Refuse(path.GetString(true), String("the file could not be read"));
    return ParseFrom(text, path.GetString(true));
}

bool XMLDOM::Load(File* file)
{
    const String fileName = file != nullptr ? file->GetName(true) : String();
    AString text;
    if (!ReadFileToAString(file, text))
        return Refuse(fileName, String("the file could not be read"));
    return ParseFrom(text, fileName);
}

bool XMLDOM::ParseFrom(const AString& text, const String& source)
{
    ParseContext context(*this);
    if (context.Parse(text))
        return true;
    RemoveContent();
    return Refuse(source, context.GetErrorText());
}

bool XMLDOM::Refuse(const String& source, const String& reason)
{
    TraceRefusal("XMLDOM", source, reason);
    return false;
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
