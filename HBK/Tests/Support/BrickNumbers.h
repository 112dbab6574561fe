#pragma once

#include "Base/Platform.h"

namespace VARO::Testing {

// Material numbers that the fixture databases and the shipped library agree on.
inline constexpr u32 White = 1;
inline constexpr u32 Red = 21;

// Design numbers that the fixture databases and the shipped library agree on.
inline constexpr u32 Brick2x4 = 3001;
inline constexpr u32 Tile = 3068;
// A flexible design: several bones, each an element of its own.
inline constexpr u32 Flexible = 63141;

// The shipped library's 2x2 brick, which some fixture databases hold too.
inline constexpr u32 Brick2x2 = 3003;

} // namespace VARO::Testing
