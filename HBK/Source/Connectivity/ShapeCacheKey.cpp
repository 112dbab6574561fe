#include "Connectivity/ShapeCacheKey.h"

#include <cmath>
#include <tuple>

namespace VARO {

namespace {

// Sizes are written with as many decimals as the step has and arrive as floats a little
// below or above them; the nudge keeps such a size inside the step it was written as.
constexpr double Nudge = 0.05;

s64 StepsOf(float size, double step)
{
    return static_cast<s64>(std::floor(static_cast<double>(size) / step + Nudge));
}

} // namespace

ShapeCacheKey ShapeCacheKey::FromSizes(const Vector3& sizes, double step)
{
    return ShapeCacheKey{StepsOf(sizes.x, step), StepsOf(sizes.y, step), StepsOf(sizes.z, step)};
}

ShapeCacheKey ShapeCacheKey::FromSize(float size, double step)
{
    return ShapeCacheKey{StepsOf(size, step), 0, 0};
}

Vector3 ShapeCacheKey::GetSizes(double step) const
{
    return Vector3(static_cast<float>(static_cast<double>(x) * step), static_cast<float>(static_cast<double>(y) * step),
                   static_cast<float>(static_cast<double>(z) * step));
}

bool ShapeCacheKey::operator<(const ShapeCacheKey& other) const
{
    return std::tie(x, y, z) < std::tie(other.x, other.y, other.z);
}

} // namespace VARO
