#include "Base/Geometry/Cone.h"

#include "Base/Geometry/Sphere.h"

#include <cmath>

namespace VARO {

Cone::Cone(const Vector3& tip, const Vector3& direction, float halfAngle)
    : apex(tip), axis(direction), angle(halfAngle), cos(std::cos(halfAngle)), sin(std::sin(halfAngle)),
      cosSquared(cos * cos), sinSquared(sin * sin), inverseSin(1.0f / sin)
{
}

bool Cone::Intersects(const Sphere& sphere) const
{
    const Vector3 u = sphere.center - apex;
    // The apex moved back so that the widened cone touches every sphere that touches this one.
    const Vector3 d = u + axis * (sphere.radius * inverseSin);
    const float e = axis.Dot(d);
    if (e <= 0.0f || e * e < d.GetSquaredLength() * cosSquared)
        return false;
    const float f = -axis.Dot(u);
    if (f <= 0.0f)
        return true;
    if (f * f < u.GetSquaredLength() * sinSquared)
        return true;
    return u.GetSquaredLength() <= sphere.radius * sphere.radius;
}

} // namespace VARO
