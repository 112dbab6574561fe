/*
 * Reads typed values from XML attributes and splits delimited text. The public getters differ only
 * in how the name is passed; the lookup result goes to one shared parser per type, which treats a
 * null pointer as a missing attribute.
 */
#include "ModelIO/ModelXMLAttributeReaders.h"

#include "Base/String.h"
#include "Resources/XMLDOMNodeAString.h"

#include <cmath>

namespace VARO {

namespace {

bool ParseFloatAttribute(const AString* bytes, float& value)
{
    if (bytes == nullptr)
        return false;
    const String text(*bytes);
    u32 position = 0;
    // Parsing goes into a local, so the caller's value, often a default set beforehand, is touched
    // only after both checks pass.
    float parsed = 0.0f;
    if (!text.ParseFloat(parsed, position) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseBoolAttribute(const AString* bytes, bool& value)
{
    if (bytes == nullptr)
        return false;
    const String text(*bytes);
    u32 position = 0;
    bool parsed = false;
    if (!text.ParseBool(parsed, position))
        return false;
    value = parsed;
    return true;
}

} // namespace

bool GetXMLAttributeFloat(const XMLDOMNodeAString& node, const AString& name, float& value)
{
    return ParseFloatAttribute(node.FindAttribute(name), value);
}

bool GetXMLAttributeFloat(const XMLDOMNodeAString& node, const char* name, float& value)
{
    return ParseFloatAttribute(node.FindAttribute(name), value);
}

bool GetXMLAttributeBool(const XMLDOMNodeAString& node, const AString& name, bool& value)
{
    return ParseBoolAttribute(node.FindAttribute(name), value);
}

bool GetXMLAttributeBool(const XMLDOMNodeAString& node, const char* name, bool& value)
{
    return ParseBoolAttribute(node.FindAttribute(name), value);
}

// With ';' as separator, "a;;b;" gives "a", an empty field and "b". `text` must not be an element
// of `out`, which is cleared before the text is read.
void SplitAString(const AString& text, char separator, BasicArray<AString>& out)
{
    out.Clear();
    const char* data = text.GetData();
    const u32 length = text.GetLength();
    u32 fieldStart = 0;
    for (u32 i = 0; i < length; ++i)
    {
        if (data[i] == separator)
        {
            out.Append(AString(data + fieldStart, i - fieldStart));
            fieldStart = i + 1;
        }
    }
    // After a closing separator fieldStart equals length, so nothing is added here.
    if (fieldStart < length)
        out.Append(AString(data + fieldStart, length - fieldStart));
}

} // namespace VARO
