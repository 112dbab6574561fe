#pragma once

#include "Base/Types.h"

namespace VARO {

// The codes BehaviorElement::GetType answers.
namespace ElementType {

inline constexpr u32 Scene = 1;
inline constexpr u32 BrickGroup = 2;
inline constexpr u32 Brick = 3;
inline constexpr u32 Part = 4;
inline constexpr u32 PrimitiveElement = 5;

} // namespace ElementType

} // namespace VARO
