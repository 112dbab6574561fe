#pragma once

#include "Base/String.h"

namespace VARO {

// Appends `value` as XML character data or attribute text. The markup characters become
// entities; so that the text reads back as it was written, the characters a parser folds
// (tabs and line breaks in attribute values, CR anywhere) become character references,
// and what XML 1.0 cannot hold at all becomes U+FFFD.
void AppendEscapedXMLText(String& out, const String& value, bool inAttribute);

} // namespace VARO
