/*
 * Builds XML elements for the library's files and turns numbers and UTF-8 text into String values.
 */
#include "BrickLibrary/LibraryXML.h"

#include "Base/RefPointer.h"
#include "Base/TextEncoding.h"
#include "Resources/XMLDOM.h"

#include <cstdio>

namespace VARO::LibraryXML {

XMLDOMNode& AddElement(XMLDOMNode& parent, const char* name)
{
    RefPointer<XMLDOMNode> element = Make<XMLDOMNode>(String(name));
    parent.AddChild(element.Get());
    // The local RefPointer ends here, so the returned reference relies on parent keeping the
    // element.
    return *element;
}

String Number(u32 value)
{
    String text;
    text.Append(value);
    return text;
}

String Number(float value)
{
    // Negative zero equals 0.0f and so prints 0; 0.1f prints 0.1 here, 0.100000001 in ExactNumber.
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", static_cast<double>(value == 0.0f ? 0.0f : value));
    return String(text);
}

String ExactNumber(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(value == 0.0f ? 0.0f : value));
    return String(text);
}

String FromUTF8(const AString& text)
{
    return DecodeString(TextEncoding::UTF8, text.GetData(), text.GetLength());
}

} // namespace VARO::LibraryXML
