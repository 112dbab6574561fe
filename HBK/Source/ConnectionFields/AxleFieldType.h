#pragma once

#include "Base/Types.h"

namespace VARO {

// The axle types that rules of their own single out; every type from 0 to Count - 1 meets
// others by the compatibility table alone.
namespace AxleFieldType {

// Steps along its whole length at once, so what sits on it sits at its ends.
inline constexpr u32 Smooth = 2;
// Meet a smooth axle flush or wholly inside it, and anything else one step clear of its ends.
inline constexpr u32 Stepped = 3;
inline constexpr u32 SteppedAlternate = 19;
// Meet each other only at quarter turns about their common axis.
inline constexpr u32 Axle = 4;
inline constexpr u32 AxleHole = 5;
inline constexpr u32 Pin = 6;
inline constexpr u32 PinHole = 7;
// Connects to a smooth axle only with its end flush against the axle's end.
inline constexpr u32 FlushPin = 17;
inline constexpr u32 Count = 22;

} // namespace AxleFieldType

} // namespace VARO
