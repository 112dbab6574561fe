#pragma once

#include "Base/Types.h"

namespace VARO {

// The field types of the planar grids ("type" of a "Simple2DField" or "Custom2DField"):
// each picks one grid class. An odd-typed grid meets an even-typed one.
namespace PlanarFieldType {

inline constexpr u32 KnobArray = 3;
inline constexpr u32 KinetraKnobArray = 5;
inline constexpr u32 TubeRibArray = 10;
inline constexpr u32 TubeArray = 12;
inline constexpr u32 SecondaryPinArray = 14;
inline constexpr u32 SecondaryPin = 16;
inline constexpr u32 Tube = 18;
inline constexpr u32 NoTubeArray = 20;
// Grids whose points the primitive file lists one by one.
inline constexpr u32 CustomEven = 22;
inline constexpr u32 CustomOdd = 23;

} // namespace PlanarFieldType

} // namespace VARO
