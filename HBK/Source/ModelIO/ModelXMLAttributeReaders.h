#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"

namespace VARO {

class XMLDOMNodeAString;

// Attribute readers of the model files. Each is false when the attribute is missing or
// does not parse, and then leaves the value as it was. A float that is not finite does
// not parse: a model holds no infinite or undefined coordinates.
bool GetXMLAttributeFloat(const XMLDOMNodeAString& node, const AString& name, float& value);
bool GetXMLAttributeBool(const XMLDOMNodeAString& node, const AString& name, bool& value);
bool GetXMLAttributeFloat(const XMLDOMNodeAString& node, const char* name, float& value);
bool GetXMLAttributeBool(const XMLDOMNodeAString& node, const char* name, bool& value);

// The fields of `text` between the separators; a trailing empty field is not a field, and
// an empty text has none.
void SplitAString(const AString& text, char separator, BasicArray<AString>& out);

} // namespace VARO
