#pragma once

#include "Base/AString.h"
#include "Base/Types.h"

namespace VARO {

// Appends the standard Base64 text of the bytes (RFC 4648 alphabet, "="
// padding, no line breaks). Always returns true; throws RangeException when
// the result would not fit in an AString.
bool Base64Encode(const void* bytes, u32 count, AString& out);

} // namespace VARO
