/*
 * Builds four side planes from an apex and corner points, then sorts spheres by their signed
 * distance to those planes.
 */
#include "Base/Geometry/Frustum.h"

#include "Base/Geometry/Sphere.h"

namespace VARO {

void Frustum::Set(const Vector3& newApex, const Vector3& c0, const Vector3& c1, const Vector3& c2,
                  const Vector3& c3)
{
    const Vector3* corners[4] = {&c0, &c1, &c2, &c3};
    for (int i = 0; i < 4; ++i)
    {
        // The modulo pairs the last corner with the first, which closes the pyramid.
        Vector3 normal = (*corners[i] - newApex).Cross(*corners[(i + 1) % 4] - newApex);
        normal.Normalize();
        planes[i].normal = normal;
        planes[i].SetPoint(newApex);
    }
    apex = newApex;
}

int Frustum::Classify(const Sphere& sphere) const
{
    bool whollyInside = true;
    for (const Plane& plane : planes)
    {
        const float distance = plane.GetDistance(sphere.center);
        if (distance < 0.0f && -distance > sphere.radius)
            return Outside;
        // A sphere that just touches a plane, with distance equal to radius, counts as
        // intersecting.
        if (!(distance >= 0.0f && distance > sphere.radius))
            whollyInside = false;
    }
    return whollyInside ? Inside : Intersecting;
}

} // namespace VARO
