#pragma once

#include "Base/Geometry/Vector3.h"

namespace VARO {

struct BoundingBox;

// The bounding sphere used for picking.
struct Sphere
{
    Vector3 center;
    float radius = 0.0f;

    Sphere() = default;
    Sphere(const Vector3& centre, float sphereRadius) : center(centre), radius(sphereRadius) {}
    explicit Sphere(float sphereRadius) : radius(sphereRadius) {}
    // Centered on the box, reaching its corners.
    explicit Sphere(const BoundingBox& box);

    // Touching spheres intersect.
    bool Intersects(const Sphere& other) const
    {
        const float reach = radius + other.radius;
        return reach * reach >= DistanceSquared(center, other.center);
    }
};

} // namespace VARO
