/*
 * Orders visible elements by squared distance between sphere centres, which sorts like the plain
 * distance and needs no square root.
 */
#include "Connectivity/SceneHideAwareOrderedElementsSpherePicker.h"

#include "Connectivity/PrimitiveElement.h"

namespace VARO {

void Scene::HideAwareOrderedElementsSpherePicker::AddElement(PrimitiveElement* element, const Matrix3D&,
                                                             const Sphere& sphere)
{
    if (element->IsHidden())
        return;
    result->insert({element, DistanceSquared(GetSphere().center, sphere.center), sphere});
}

} // namespace VARO
