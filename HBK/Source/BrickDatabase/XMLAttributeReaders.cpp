/*
 * Turns the text of XML attributes into numbers, material types and versions. The two 32-bit
 * readers differ only in how the name is passed: both hand the found text, or null, to one parser
 * that tries a digits-only path before String's general one. The 8-bit and version readers copy
 * the text into a String first. Their parse position starts at 0 and is dropped afterwards, so
 * text left behind the value is not looked at here.
 */
#include "BrickDatabase/XMLAttributeReaders.h"

#include "Base/CString.h"
#include "Resources/XMLDOMNodeAString.h"
#include "Base/String.h"

#include <algorithm>
#include <charconv>

namespace VARO {

namespace {

bool GetAttributeText(const XMLDOMNodeAString& node, const AString& name, String& text)
{
    AString value;
    if (!node.GetAttribute(name, value))
        return false;
    text = String(value);
    return true;
}

// Most numbers in the files are plain digits: those are read from the attribute's own bytes,
// without the conversion to String that the general parse (signs, spaces, text after the
// number) needs. False for anything else, and for more than fits 64 bits, which the general
// parse refuses as well.
bool ParsePlainDigits(const AString& text, u64& value)
{
    const char* first = text.GetData();
    const char* last = first + text.GetLength();
    // The empty range needs its own test, because all_of is true for it.
    if (first == last || !std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // On overflow from_chars reports an error and leaves the value unchanged.
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

bool IsWholeWordAt(const char* text, const char* word)
{
    const u32 length = StrLen(word);
    if (StrNCmp(text, word, length) != 0)
        return false;
    // Reached only when all characters of the word matched, so this index is at most the
    // terminator. With the word "abc", "abc,1" matches and "abcd" does not.
    const char next = text[length];
    return next == '\0' || next == ',' || IsSpace(next);
}

bool ParseULongAttribute(const AString* found, u32& value)
{
    if (found == nullptr)
        return false;
    const AString& raw = *found;
    u64 plain = 0;
    if (ParsePlainDigits(raw, plain))
    {
        // 4294967296 fits the u64 but would narrow to 0, so it is refused before the cast.
        if (plain > 0xFFFFFFFFull)
            return false;
        value = static_cast<u32>(plain);
        return true;
    }
    const String text(raw);
    u32 position = 0;
    return text.ParseUInt32(value, position);
}

} // namespace

bool GetXMLAttributeULong(const XMLDOMNodeAString& node, const AString& name, u32& value)
{
    return ParseULongAttribute(node.FindAttribute(name), value);
}

bool GetXMLAttributeULong(const XMLDOMNodeAString& node, const char* name, u32& value)
{
    return ParseULongAttribute(node.FindAttribute(name), value);
}

bool GetXMLAttributeUInt8(const XMLDOMNodeAString& node, const AString& name, u8& value)
{
    String text;
    u32 position = 0;
    return GetAttributeText(node, name, text) && text.ParseUInt8(value, position);
}

bool GetXMLAttributeMaterialType(const XMLDOMNodeAString& node, const AString& name,
                                 MaterialManual::MaterialType& value)
{
    AString text;
    if (!node.GetAttribute(name, text))
        return false;
    // Walks the enumerators by number, which relies on them being consecutive from shinyPlastic to
    // matteSteel; a type placed outside that range would not be found.
    for (u32 type = MaterialManual::shinyPlastic; type <= MaterialManual::matteSteel; ++type)
    {
        const auto candidate = static_cast<MaterialManual::MaterialType>(type);
        if (IsWholeWordAt(text.GetData(), MaterialManual::GetMaterialTypeName(candidate)))
        {
            value = candidate;
            return true;
        }
    }
    return false;
}

bool GetXMLAttributeVersion(const XMLDOMNodeAString& node, const AString& name, Version& value)
{
    String text;
    u32 position = 0;
    return GetAttributeText(node, name, text) && FromString(value, text, position);
}

} // namespace VARO
