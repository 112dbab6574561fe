/*
 * Stores one XML element as UTF-8 byte strings and finds things by comparing raw bytes, so nothing
 * is decoded until a caller asks for a String. The attribute and child lookups narrow down to one
 * private scan each, over a pointer and a length, and give back the first match in insertion
 * order. Text is cut into trimmed, non-empty lines when it is set and joined again when it is
 * read, so edge blanks and blank lines do not come back.
 */
#include "Resources/XMLDOMNodeAString.h"

#include "Base/AStringPool.h"
#include "Base/CString.h"
#include "Base/TextEncoding.h"

#include <cstring>
#include <utility>

namespace VARO {

void XMLDOMNodeAString::GetName(String& out) const
{
    DecodeText(name, out);
}

// Both branches replace what `out` held, so a caller may reuse one String for many values.
void XMLDOMNodeAString::DecodeText(const AString& utf8, String& out) const
{
    if (utf8.IsEmpty())
        out.Clear();
    else
        out = DecodeString(TextEncoding::UTF8, utf8.GetData(), utf8.GetLength());
}

bool XMLDOMNodeAString::NamesEqual(const AString& a, const AString& b)
{
    // Comparing lengths first keeps memcmp inside both names, and the zero test means it is never
    // called with the data pointers of empty names.
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0);
}

bool XMLDOMNodeAString::NamesEqual(const AString& a, const char* b, u32 length)
{
    return a.GetLength() == length && (length == 0 || std::memcmp(a.GetData(), b, length) == 0);
}

void XMLDOMNodeAString::SetAttribute(const AString& attributeName, const AString& value)
{
    for (Attribute& attribute : attributes)
    {
        if (NamesEqual(attribute.first, attributeName))
        {
            attribute.second = value;
            return;
        }
    }
    attributes.Append(Attribute{attributeName, value});
}

void XMLDOMNodeAString::SetParsedAttribute(Attribute&& attribute, u32 earlierCount)
{
    // `earlierCount` must not exceed the current number of attributes. With 0 the loop is skipped
    // and the attribute is appended without a single comparison.
    for (u32 i = 0; i < earlierCount; ++i)
    {
        if (NamesEqual(attributes[i].first, attribute.first))
        {
            attributes[i].second = std::move(attribute.second);
            return;
        }
    }
    attributes.Append(std::move(attribute));
}

bool XMLDOMNodeAString::GetAttribute(const AString& attributeName, AString& value) const
{
    const AString* found = FindAttribute(attributeName);
    if (found == nullptr)
        return false;
    value = *found;
    return true;
}

bool XMLDOMNodeAString::GetAttribute(const AString& attributeName, String& value) const
{
    const AString* found = FindAttribute(attributeName);
    if (found == nullptr)
        return false;
    DecodeText(*found, value);
    return true;
}

const AString* XMLDOMNodeAString::FindAttribute(const char* attributeName) const
{
    return FindAttribute(attributeName, StrLen(attributeName));
}

const AString* XMLDOMNodeAString::FindAttribute(const AString& attributeName) const
{
    return FindAttribute(attributeName.GetData(), attributeName.GetLength());
}

// The result points into the attribute array, so do not keep it across a call that adds or clears
// attributes.
const AString* XMLDOMNodeAString::FindAttribute(const char* attributeName, u32 length) const
{
    for (const Attribute& attribute : attributes)
    {
        if (NamesEqual(attribute.first, attributeName, length))
            return &attribute.second;
    }
    return nullptr;
}

void XMLDOMNodeAString::AddChild(XMLDOMNodeAString* child)
{
    // The entry must not be null, because FindChild reads the name of each child without testing
    // the pointer.
    children.Append(RefPointer<XMLDOMNodeAString>(child));
}

XMLDOMNodeAString* XMLDOMNodeAString::FindChild(const AString& childName) const
{
    return FindChild(childName.GetData(), childName.GetLength());
}

XMLDOMNodeAString* XMLDOMNodeAString::FindChild(const char* childName) const
{
    return FindChild(childName, StrLen(childName));
}

XMLDOMNodeAString* XMLDOMNodeAString::FindChild(const char* childName, u32 length) const
{
    for (const RefPointer<XMLDOMNodeAString>& child : children)
    {
        if (NamesEqual(child->name, childName, length))
            return child.Get();
    }
    return nullptr;
}

AString XMLDOMNodeAString::GetText() const
{
    AString text;
    // The separator goes before every line but the first, so the lines "a" and "b" give "a\nb"
    // with no line feed at the end.
    for (u32 i = 0; i < textLines.GetSize(); ++i)
    {
        if (i != 0)
            text.Append("\n", 1);
        text.Append(textLines[i]);
    }
    return text;
}

void XMLDOMNodeAString::GetText(String& out) const
{
    DecodeText(GetText(), out);
}

void XMLDOMNodeAString::SetText(const AString& text)
{
    SetTextBytes(text.GetData(), text.GetLength(), nullptr);
}

void XMLDOMNodeAString::SetTextBytes(const char* bytes, u32 length, AStringPool* pool)
{
    textLines.Clear();
    u32 start = 0;
    // For " a \n\n b", 7 bytes long, the passes start at 0, 4 and 5: the first keeps "a", the
    // second is empty and leaves no line, the third keeps "b". Then `start` is 8 and the loop
    // ends. An empty text makes one pass and stores nothing.
    while (start <= length)
    {
        u32 end = start;
        while (end < length && bytes[end] != '\n')
            ++end;
        u32 first = start;
        u32 last = end;
        while (first < last && IsSpace(bytes[first]))
            ++first;
        while (last > first && IsSpace(bytes[last - 1]))
            --last;
        if (last > first)
            textLines.Append(pool != nullptr ? pool->Make(bytes + first, last - first)
                                             : AString(bytes + first, last - first));
        start = end + 1;
    }
}

void XMLDOMNodeAString::RemoveContent()
{
    name.Clear();
    attributes.Clear();
    children.Clear();
    textLines.Clear();
}

} // namespace VARO
