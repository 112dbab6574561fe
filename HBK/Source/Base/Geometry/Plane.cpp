/*
 * Derives a plane from three points, normalising first so that d is a distance.
 */
#include "Base/Geometry/Plane.h"

namespace VARO {

Plane::Plane(const Vector3& p0, const Vector3& p1, const Vector3& p2) : normal((p1 - p0).Cross(p2 - p0))
{
    normal.Normalize();
    d = -normal.Dot(p0);
}

} // namespace VARO
