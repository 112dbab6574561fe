#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/Types.h"

namespace VARO {

// Appends the standard Base64 text of the bytes (RFC 4648 alphabet, "="
// padding, no line breaks). Always returns true; throws RangeException when
// the result would not fit in an AString.
bool Base64Encode(const void* bytes, u32 count, AString& out);
bool Base64EncodeArray(const BasicArray<u8>& bytes, AString& out);

// Resizes out to the length the text promises (its length / 4 x 3, less its
// trailing "=") and fills it from the start. Bytes other than the alphabet
// and "=" are skipped; a final incomplete group is dropped; nothing is ever
// written past that length. True when the text decoded to exactly that many
// bytes (or promised none).
bool Base64Decode(const AString& text, BasicArray<u8>& out);

} // namespace VARO
