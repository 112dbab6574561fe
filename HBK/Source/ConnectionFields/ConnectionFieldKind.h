#pragma once

#include "Base/Types.h"

namespace VARO {

// The kind number every field carries; only fields of equal kind can connect.
namespace ConnectionFieldKind {

inline constexpr u32 Planar = 0;
inline constexpr u32 Hinge = 1;
inline constexpr u32 Axle = 2;
inline constexpr u32 Ball = 3;
inline constexpr u32 Fixed = 4;
inline constexpr u32 Rail = 5;
inline constexpr u32 Slider = 6;
inline constexpr u32 Count = 7;

} // namespace ConnectionFieldKind

} // namespace VARO
