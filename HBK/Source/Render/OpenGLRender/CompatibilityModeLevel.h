#pragma once

#include "Base/Types.h"

namespace VARO {

// The preference "CompatibilityModeLevel": how much of the graphics hardware
// the program dares to use. 0 uses everything; each step of 20 up to 80 turns
// a group of capabilities off; a failure sets 100.
inline constexpr u32 kCompatibilityModeLevelAfterFailure = 100;

// 0 when there are no preferences, or the value is missing or not a number.
u32 ReadCompatibilityModeLevel();
// Does nothing without preferences.
void WriteCompatibilityModeLevel(u32 level);

} // namespace VARO
