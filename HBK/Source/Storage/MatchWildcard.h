#pragma once

#include "Base/String.h"

namespace VARO {

// Whether `name` matches `pattern`, where '*' stands for any run of
// characters. Letter case is ignored; a piece after a '*' binds to its first
// occurrence (no backtracking).
bool MatchWildcard(const String& name, const String& pattern);

} // namespace VARO
