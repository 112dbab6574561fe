/*
 * Gathers elements whose bounding spheres a ray passes through, with the squared distance from its
 * origin to each center; merely touching doesn't count.
 */
#include "Connectivity/SceneRayPicker.h"

#include "Base/Geometry/Intersection.h"

namespace VARO {

bool Scene::RayPicker::IntersectsSphere(const Sphere& sphere)
{
    return RayPointDistanceSquared(origin, direction, sphere.center) < sphere.radius * sphere.radius;
}

void Scene::RayPicker::AddElement(PrimitiveElement* element, const Matrix3D&, const Sphere& sphere)
{
    result->insert({element, DistanceSquared(origin, sphere.center), sphere});
}

} // namespace VARO
