#pragma once

#include "Base/Geometry/Vector3.h"

namespace VARO {

struct Sphere;

// An infinite cone from apex along a unit axis, with the half-angle in radians.
struct Cone
{
    Vector3 apex;
    Vector3 axis;
    float angle = 0.0f;
    float cos = 1.0f;
    float sin = 0.0f;
    float cosSquared = 1.0f;
    float sinSquared = 0.0f;
    float inverseSin = 0.0f;

    Cone() = default;
    Cone(const Vector3& apex, const Vector3& axis, float angle);

    // Whether the sphere overlaps the cone; requires 0 < angle < pi/2.
    bool Intersects(const Sphere& sphere) const;
};

} // namespace VARO
