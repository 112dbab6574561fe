#pragma once

#include "Base/Types.h"

namespace VARO {

// Result codes of the connect tests and of the compatibility tables.
namespace ConnectionResult {

// The fields do not interact.
inline constexpr u32 None = 0;
// The fields meet but cannot connect: the placement is not allowed.
inline constexpr u32 Blocked = 1;
inline constexpr u32 Rigid = 2;
// The pair can still move: turn, slide or swivel.
inline constexpr u32 Free = 4;

inline constexpr bool IsConnected(u32 result)
{
    return (result & (Rigid | Free)) != 0;
}

} // namespace ConnectionResult

} // namespace VARO
