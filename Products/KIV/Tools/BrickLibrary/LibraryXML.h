#pragma once

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

class XMLDOMNode;

// Small helpers for the XML files the generator writes.
namespace LibraryXML {

// Appends an element named name to parent and returns it.
XMLDOMNode& AddElement(XMLDOMNode& parent, const char* name);
String Number(u32 value);
// Six significant digits, without a negative zero.
String Number(float value);
// Nine significant digits: reads back as the same float.
String ExactNumber(float value);
String FromUTF8(const AString& text);

} // namespace LibraryXML

} // namespace VARO
