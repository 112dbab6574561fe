#pragma once

#include "Base/Types.h"

namespace VARO {

// A control's top-right corner in the packed codes of Control::SetPositionAnchors: horizontal
// code 3 (far edge) in bits 0-1, vertical code 1 (near edge) in bits 4-5.
inline constexpr u32 kPaletteTopRightAnchors = 3u | (1u << 4);

} // namespace VARO
