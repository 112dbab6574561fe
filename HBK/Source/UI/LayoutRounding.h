#pragma once

#include <cmath>

namespace VARO {

// Layout distances are whole pixels, halves upwards (2.5 gives 3, -2.5 gives -2).
inline float RoundLayoutDistance(float value)
{
    return std::floor(value + 0.5f);
}

} // namespace VARO
