/*
 * Picks elements in two steps that share lastClass. IntersectsSphere classifies a sphere and
 * stores the outcome, and AddElement reads it, so the element's own sphere must be the last one
 * tested. A sphere wholly inside needs no box test.
 */
#include "Connectivity/SceneFrustumPicker.h"

#include "Base/Geometry/BoundingBox.h"
#include "Connectivity/PrimitiveElement.h"

namespace VARO {

bool Scene::FrustumPicker::IntersectsSphere(const Sphere& sphere)
{
    lastClass = static_cast<u32>(frustum.Classify(sphere));
    return lastClass != Frustum::Outside;
}

void Scene::FrustumPicker::AddElement(PrimitiveElement* element, const Matrix3D& transformation,
                                      const Sphere& sphere)
{
    if (lastClass == Frustum::Outside)
        return;
    if (lastClass == Frustum::Intersecting && !IsBoxInside(element, transformation))
        return;
    result->insert({element, DistanceSquared(frustum.apex, sphere.center), sphere});
}

bool Scene::FrustumPicker::IsBoxInside(PrimitiveElement* element, const Matrix3D& transformation) const
{
    BoundingBox box;
    element->GetBoundingBox(box, false);
    Vector3 corners[8];
    for (int corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 choose max over min for x, y and z: corner 5 (binary 101) takes max.x,
        // min.y, max.z.
        const Vector3 local((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                            (corner & 4) ? box.max.z : box.min.z);
        corners[corner] = local * transformation;
    }
    for (const Plane& plane : frustum.planes)
    {
        int inside = 0;
        for (const Vector3& corner : corners)
        {
            // Plane normals point inwards; a corner exactly on a plane counts as outside.
            if (plane.normal.Dot(corner) + plane.d > 0.0f)
                ++inside;
        }
        if (inside != 8)
            return false;
    }
    return true;
}

} // namespace VARO
