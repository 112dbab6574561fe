#pragma once

#include "Base/Types.h"

namespace VARO {

// How closely a joint must hold for a simulating solver: squared distances and axis dot
// products for done and near, and how many misses in a row fail it.
struct Tolerances
{
    float dist2Done = 0.0f;
    float dist2Near = 0.0f;
    float dotDone = 0.0f;
    float dotNear = 0.0f;
    u32 maxMisses = 0;
};

// Answers of a connection's Check.
namespace JointCheck {

inline constexpr u32 Fulfilled = 0;
inline constexpr u32 Near = 1;
inline constexpr u32 Failed = 2;

} // namespace JointCheck

} // namespace VARO
