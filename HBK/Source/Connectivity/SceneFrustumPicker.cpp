#include "Connectivity/SceneFrustumPicker.h"

namespace VARO {

bool Scene::FrustumPicker::IntersectsSphere(const Sphere& sphere)
{
    lastClass = static_cast<u32>(frustum.Classify(sphere));
    return lastClass != Frustum::Outside;
}

} // namespace VARO
