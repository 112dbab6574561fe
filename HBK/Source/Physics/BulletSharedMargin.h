#pragma once

namespace VARO {

namespace BulletSharedMargin {

// Shared boxes and spheres stand this much beyond the brick volume on every side.
inline constexpr float perSide = 0.007f;

// size + delta, or size where that would not be positive.
inline double Grown(double size, float delta)
{
    const double grown = size + delta;
    return grown > 0.0 ? grown : size;
}

} // namespace BulletSharedMargin

} // namespace VARO
