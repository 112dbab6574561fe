/*
 * Narrows a ray pick as it goes: spheres the ray misses are rejected, the fields of visible
 * elements are tested against the nearest distance so far, and AddHit lowers that distance.
 */
#include "Connectivity/SceneHideAwareSamePlaceFeaturesPicker.h"

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Sphere.h"
#include "Connectivity/PrimitiveElement.h"

#include <cmath>

namespace VARO {

bool Scene::HideAwareSamePlaceFeaturesPicker::IntersectsSphere(const Sphere& sphere)
{
    return RayPointDistanceSquared(origin, direction, sphere.center) < sphere.radius * sphere.radius;
}

void Scene::HideAwareSamePlaceFeaturesPicker::AddElement(PrimitiveElement* element,
                                                         const Matrix3D& transformation, const Sphere&)
{
    if (element->IsHidden())
        return;
    for (const RefPointer<ConnectionField>& field : element->GetFields())
    {
        const Matrix3D fieldWorld = transformation * field->GetTransformation();
        float distanceSquared = 0.0f;
        u32 pointIndex = 0;
        Matrix3D frame;
        // The limit is squared like the distance returned; it is read anew for each field, so an
        // earlier hit tightens it.
        if (field->PickRay(fieldWorld, origin, direction, nearest * nearest, distanceSquared, pointIndex,
                           frame) == 0)
            continue;
        AddHit(Feature{element, field.Get(), pointIndex, frame}, std::sqrt(distanceSquared));
    }
}

// Turns no hit away. With nearest at 5, a hit at 3 clears the list, while one at 4.99995 joins it.
void Scene::HideAwareSamePlaceFeaturesPicker::AddHit(const Feature& feature, float distance)
{
    const float nearer = nearest - distance;
    if (nearer > 0.0f && std::fabs(nearer) > 0.0001f)
        result->Clear();
    nearest = distance;
    result->Append(feature);
}

} // namespace VARO
