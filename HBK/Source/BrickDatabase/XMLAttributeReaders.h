#pragma once

#include "Base/AString.h"
#include "Base/Types.h"
#include "Base/Version.h"
#include "BrickDatabase/MaterialManual.h"

namespace VARO {

class XMLDOMNodeAString;

// Typed attribute readers of the brick database and the model files. Each is false when
// the attribute is missing or does not parse; a failed parse leaves the value as it was.
// Numbers are read from the start of the text, skipping anything before the first digit.

bool GetXMLAttributeULong(const XMLDOMNodeAString& node, const AString& name, u32& value);
bool GetXMLAttributeULong(const XMLDOMNodeAString& node, const char* name, u32& value);
bool GetXMLAttributeUInt8(const XMLDOMNodeAString& node, const AString& name, u8& value);
// One of the six type names, followed by the end, a comma or white space.
bool GetXMLAttributeMaterialType(const XMLDOMNodeAString& node, const AString& name,
                                 MaterialManual::MaterialType& value);
// Up to four parts separated by '.'.
bool GetXMLAttributeVersion(const XMLDOMNodeAString& node, const AString& name, Version& value);

} // namespace VARO
