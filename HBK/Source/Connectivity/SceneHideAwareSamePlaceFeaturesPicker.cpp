#include "Connectivity/SceneHideAwareSamePlaceFeaturesPicker.h"

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Sphere.h"

namespace VARO {

bool Scene::HideAwareSamePlaceFeaturesPicker::IntersectsSphere(const Sphere& sphere)
{
    return RayPointDistanceSquared(origin, direction, sphere.center) < sphere.radius * sphere.radius;
}

} // namespace VARO
