#pragma once

#include "Base/Types.h"

namespace VARO {

// As String::ParseFloat on the text that these bytes, all ASCII, make one for one, without
// making it: for readers of long lists of numbers in 8-bit text. `pos` is read and advanced
// past what was consumed. Defined beside String::ParseFloat, whose scanner it shares.
bool ParseFloatASCII(const char* bytes, u32 length, float& out, u32& pos);

} // namespace VARO
