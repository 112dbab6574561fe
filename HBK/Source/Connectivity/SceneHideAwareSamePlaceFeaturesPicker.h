#pragma once

#include "Base/Geometry/Vector3.h"
#include "Connectivity/ScenePicker.h"

namespace VARO {

// Collects the field points of visible elements that a ray hits at the nearest distance
// (within 0.0001).
class Scene::HideAwareSamePlaceFeaturesPicker : public Scene::Picker
{
public:
    // direction of unit length; longest: the longest ray length wanted.
    HideAwareSamePlaceFeaturesPicker(BasicArray<Feature>* found, const Vector3& rayOrigin,
                                     const Vector3& rayDirection, float longest)
        : result(found), origin(rayOrigin), direction(rayDirection), nearest(longest)
    {
    }

    // True when the sphere's centre lies strictly closer to the ray than its radius
    // (measured to the origin for a centre behind it).
    bool IntersectsSphere(const Sphere& sphere) override;
    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) override;
    // A hit at distance on a field point: a nearer place empties the list first.
    void AddHit(const Feature& feature, float distance);

    const Vector3& GetOrigin() const { return origin; }
    const Vector3& GetDirection() const { return direction; }
    float GetNearest() const { return nearest; }

private:
    BasicArray<Feature>* result;
    Vector3 origin;
    Vector3 direction;
    float nearest;
};

} // namespace VARO
