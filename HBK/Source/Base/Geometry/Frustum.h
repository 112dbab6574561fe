#pragma once

#include "Base/Geometry/Plane.h"

namespace VARO {

struct Sphere;

// An open pyramid of four side planes through the apex, without near or far plane.
// The inside of each plane is where normal · p + d >= 0.
struct Frustum
{
    enum Classification
    {
        Outside = 0,
        Inside = 1,
        Intersecting = 2
    };

    Plane planes[4];
    Vector3 apex;

    // The corners must run clockwise as seen from the apex for the normals to point inwards.
    void Set(const Vector3& apex, const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3);
    int Classify(const Sphere& sphere) const;
};

} // namespace VARO
