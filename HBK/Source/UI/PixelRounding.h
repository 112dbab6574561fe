#pragma once

#include <cmath>

namespace VARO {

// Controls sit on whole pixels. Halfway goes up: 10.5 to 11, -2.5 to -2.
inline float RoundHalfUp(float value)
{
    return static_cast<float>(std::floor(static_cast<double>(value) + 0.5));
}

} // namespace VARO
