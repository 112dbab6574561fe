#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneHideAwareFrustumPicker.h"
#include "Connectivity/SceneHideAwareRayPicker.h"

namespace VARO {

namespace {

Sphere Moved(const Sphere& sphere, const Matrix3D& transformation)
{
    return Sphere(sphere.center * transformation, sphere.radius);
}

// Culls at the rigid element, the primitive rigid element and the element.
void PickIn(RigidElement* rigid, Scene::Picker& picker)
{
    Matrix3D rigidWorld;
    rigid->GetWorldTransformation(rigidWorld);
    if (!picker.IntersectsSphere(Moved(rigid->GetBoundingSphere(), rigidWorld)))
        return;
    for (const RefPointer<PrimitiveRigidElement>& group : rigid->GetPrimitiveRigidElements())
    {
        const Matrix3D groupWorld = rigidWorld * group->GetTransformation();
        if (!picker.IntersectsSphere(Moved(group->GetBoundingSphere(), groupWorld)))
            continue;
        for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
        {
            const Matrix3D elementWorld = groupWorld * element->GetStoredTransformation();
            const Sphere sphere = Moved(element->GetBoundingSphere(), elementWorld);
            if (picker.IntersectsSphere(sphere))
                picker.AddElement(element.Get(), elementWorld, sphere);
        }
    }
}

} // namespace

void Scene::Pick(Picker& picker)
{
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
            PickIn(rigid.Get(), picker);
    }
}

void Scene::PickExcluding(Picker& picker, const BasicArray<RigidElement*>& excluded)
{
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            if (!excluded.Contains(rigid.Get()))
                PickIn(rigid.Get(), picker);
        }
    }
}

void Scene::PickRay(const Vector3& origin, const Vector3& direction, ElementsByDistance* result)
{
    HideAwareRayPicker picker(origin, direction, result);
    Pick(picker);
}

void Scene::PickFrustum(const Frustum& frustum, ElementsByDistance* result)
{
    HideAwareFrustumPicker picker(frustum, result);
    Pick(picker);
}

} // namespace VARO
