#pragma once

#include "Connectivity/SceneSpherePicker.h"

namespace VARO {

// Collects every element near a sphere with its world transformation, in walk order,
// hidden or not: the candidates of a placement test.
class Scene::PrimitiveSpherePicker : public Scene::SpherePicker
{
public:
    PrimitiveSpherePicker(const Sphere& volume, PlacedElements* found) : SpherePicker(volume), result(found)
    {
    }

    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere&) override
    {
        result->Append(Pair<PrimitiveElement*, Matrix3D>{element, transformation});
    }

private:
    PlacedElements* result;
};

} // namespace VARO
