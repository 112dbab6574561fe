#pragma once

#include "Base/Geometry/Vector3.h"
#include "Connectivity/ScenePicker.h"

namespace VARO {

// Collects the field points a ray hits at the nearest distance.
class Scene::HideAwareSamePlaceFeaturesPicker : public Scene::Picker
{
public:
    // direction of unit length; nearest: the longest ray length wanted.
    HideAwareSamePlaceFeaturesPicker(const Vector3& rayOrigin, const Vector3& rayDirection, float longest)
        : origin(rayOrigin), direction(rayDirection), nearest(longest)
    {
    }

    // True when the sphere's centre lies strictly closer to the ray than its radius
    // (measured to the origin for a centre behind it).
    bool IntersectsSphere(const Sphere& sphere) override;

    const Vector3& GetOrigin() const { return origin; }
    const Vector3& GetDirection() const { return direction; }
    float GetNearest() const { return nearest; }

protected:
    ~HideAwareSamePlaceFeaturesPicker() = default;

private:
    Vector3 origin;
    Vector3 direction;
    float nearest;
};

} // namespace VARO
