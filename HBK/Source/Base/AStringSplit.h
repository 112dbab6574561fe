#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"

namespace VARO {

// Clears `fields`, then appends the text between separator characters (any
// byte of `separators`): one field for every separator found, so adjacent
// separators give an empty field, and the rest after the last separator when
// it is not empty.
void SplitAStringAtAny(const AString& text, const AString& separators, BasicArray<AString>& fields);

} // namespace VARO
