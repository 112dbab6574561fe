#include "BrickDatabase/XMLAttributeReaders.h"

#include "Base/CString.h"
#include "Resources/XMLDOMNodeAString.h"
#include "Base/String.h"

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

bool IsWholeWordAt(const char* text, const char* word)
{
    const u32 length = StrLen(word);
    if (StrNCmp(text, word, length) != 0)
        return false;
    const char next = text[length];
    return next == '\0' || next == ',' || IsSpace(next);
}

} // namespace

bool GetXMLAttributeULong(const XMLDOMNodeAString& node, const AString& name, u32& value)
{
    String text;
    u32 position = 0;
    return GetAttributeText(node, name, text) && text.ParseUInt32(value, position);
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
