#pragma once

#include "Base/AString.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// Byte encodings of text. No byte-order mark is written or recognised.
enum class TextEncoding : u32
{
    UTF8 = 0,
    UTF16BigEndian = 1,
    UTF16LittleEndian = 2,
};

// The bytes of text.SubString(start, count). An empty range gives an empty,
// non-null AString. A String cut short by a U+0000 unit ends there in UTF-8;
// a lone surrogate becomes U+FFFD in UTF-8.
AString EncodeString(TextEncoding encoding, const String& text, u32 start, u32 count);

// Decodes count units (bytes for UTF-8, 16-bit units for UTF-16). Trailing
// zero units are dropped. Invalid UTF-8 (overlong forms, encoded surrogates,
// truncated or stray sequences) gives the empty String.
String DecodeString(TextEncoding encoding, const void* data, u32 count);

} // namespace VARO
