/*
 * Turns the gathered metadata into one line of JSON by appending to a single std::string. ToJSON
 * writes the opening brace and then each member through AppendJSONKey, which tells from the
 * string's length whether a comma is due. Texts are escaped in AppendJSONString; keys are written
 * as they are.
 */
#include "Plugins/QbzMetadata.h"

#include <string>

namespace VARO {

namespace {

void AppendJSONString(std::string& out, const String& text)
{
    const AString utf8 = text.ToUTF8();
    out += '"';
    for (u32 i = 0; i < utf8.GetLength(); ++i)
    {
        // Unsigned, because a UTF-8 byte from 0x80 up would be negative as signed char, pass the
        // test below 0x20 and index digits out of range.
        const unsigned char c = static_cast<unsigned char>(utf8.GetData()[i]);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            static const char digits[] = "0123456789abcdef";
            out += "\\u00";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
        else
        {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

void AppendJSONKey(std::string& out, const char* key)
{
    // A length of 1 means only the opening brace is there, so the first key gets no comma.
    if (out.size() > 1)
        out += ", ";
    out += '"';
    out += key;
    out += "\": ";
}

void AppendJSONList(std::string& out, const char* key, const BasicArray<String>& texts)
{
    AppendJSONKey(out, key);
    out += '[';
    for (u32 i = 0; i < texts.GetSize(); ++i)
    {
        if (i > 0)
            out += ", ";
        AppendJSONString(out, texts[i]);
    }
    out += ']';
}

} // namespace

AString QbzMetadata::ToJSON() const
{
    std::string out = "{";
    AppendJSONKey(out, "version");
    AppendJSONString(out, version);
    if (!creator.IsEmpty())
    {
        AppendJSONKey(out, "creator");
        AppendJSONString(out, creator);
    }
    if (!keywords.IsEmpty())
        AppendJSONList(out, "keywords", keywords);
    if (!authors.IsEmpty())
        AppendJSONList(out, "authors", authors);
    if (!descriptions.IsEmpty())
    {
        AppendJSONKey(out, "descriptions");
        out += '{';
        // Commas are set here, as AppendJSONKey would put one before the first language.
        for (u32 i = 0; i < descriptions.GetSize(); ++i)
        {
            if (i > 0)
                out += ", ";
            AppendJSONString(out, descriptions[i].language);
            out += ": ";
            AppendJSONString(out, descriptions[i].text);
        }
        out += '}';
    }
    AppendJSONKey(out, "numberOfBricks");
    out += std::to_string(numberOfBricks);
    AppendJSONList(out, "listOfBricks", listOfBricks);
    out += "}\n";
    return AString(out.data(), static_cast<u32>(out.size()));
}

} // namespace VARO
