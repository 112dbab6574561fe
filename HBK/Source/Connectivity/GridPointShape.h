#pragma once

#include "Base/Types.h"

namespace VARO {

// Configurations of the configurable geometry that a grid point's collision shape takes
// while the point is free again; the connected point types and shape flags pick them.
namespace GridPointShape {

// Shape bits of a grid point's flags.
inline constexpr u32 ShapeFlagA = 4;
inline constexpr u32 ShapeFlagB = 8;
inline constexpr u32 ShapeFlagC = 16;

// The configuration a disconnected grid point of this type and these flags returns to.
u32 ConfigurationAfterDisconnect(u32 pointType, u32 flags);

} // namespace GridPointShape

} // namespace VARO
