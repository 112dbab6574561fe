/*
 * Decides whether a string can be an XML name, checking ASCII characters directly and leaving the
 * rest to the parser. One scan refuses bad ASCII characters cheaply; a name that passes it but
 * goes beyond ASCII is then wrapped in a tiny document and parsed.
 */
#include "Resources/XMLName.h"

#include "Base/AString.h"
#include "Resources/ExpatParser.h"

#include <cstring>

namespace VARO {

namespace {

bool IsAsciiLetter(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool IsAsciiNameStart(char16_t unit)
{
    return IsAsciiLetter(unit) || unit == u'_' || unit == u':';
}

bool IsAsciiNameCharacter(char16_t unit)
{
    return IsAsciiNameStart(unit) || (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'.';
}

// Names beyond ASCII follow the parser's own tables: it reads a one-element document made
// of the name and must see exactly that name.
class NameProbe : public ExpatParser::Handler
{
public:
    explicit NameProbe(const AString& expectedName) : expected(expectedName) {}

    void OnStartElement(const char* name, const char**) override
    {
        // A successful parse is not enough: the name reported must match byte for byte.
        seen = std::strlen(name) == expected.GetLength() &&
               std::memcmp(name, expected.GetData(), expected.GetLength()) == 0;
    }
    void OnEndElement(const char*) override {}
    void OnCharacterData(const char*, int) override {}

    bool seen = false;

private:
    // Only a reference, so the string given to the constructor must outlive the probe.
    const AString& expected;
};

bool ParserReadsName(const String& name)
{
    const AString utf8 = name.ToUTF8();
    AString document("<");
    document.Append(utf8);
    document.Append("/>");
    NameProbe probe(utf8);
    ExpatParser parser(probe);
    return parser.Parse(document) && probe.seen;
}

} // namespace

bool IsXMLName(const String& name)
{
    const u32 length = name.GetLength();
    if (length == 0)
        return false;
    const char16_t* units = name.GetUTF16();
    bool asciiOnly = true;
    for (u32 i = 0; i < length; ++i)
    {
        const char16_t unit = units[i];
        // A unit beyond ASCII is noted and the scan goes on, so a blank after an accented letter
        // is still refused here, without starting a parser.
        if (unit >= 0x80)
            asciiOnly = false;
        else if (i == 0 ? !IsAsciiNameStart(unit) : !IsAsciiNameCharacter(unit))
            return false;
    }
    return asciiOnly || ParserReadsName(name);
}

} // namespace VARO
