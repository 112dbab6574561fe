#pragma once

#include "Base/String.h"

namespace VARO {

// What every model file written as XML begins with and ends its lines with.
inline constexpr char kModelXMLDeclaration[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>";
inline constexpr char kModelXMLLineEnd[] = "\r\n";
// The float nearest to 1e-5: shorter camera distances are not written.
inline constexpr float kSmallestWrittenDistance = 1e-5f;

// Appends `value` as XML character data or attribute text. The markup characters become
// entities; so that the text reads back as it was written, the characters a parser folds
// (tabs and line breaks in attribute values, CR anywhere) become character references,
// and what XML 1.0 cannot hold at all becomes U+FFFD.
void AppendEscapedXMLText(String& out, const String& value, bool inAttribute);

} // namespace VARO
