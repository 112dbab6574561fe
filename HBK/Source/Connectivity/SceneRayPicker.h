#pragma once

#include "Base/Geometry/Vector3.h"
#include "Connectivity/ScenePicker.h"

namespace VARO {

// Collects the elements whose bounding spheres a ray passes through, nearest to the
// origin first.
class Scene::RayPicker : public Scene::Picker
{
public:
    // direction of unit length.
    RayPicker(const Vector3& rayOrigin, const Vector3& rayDirection, ElementsByDistance* found)
        : origin(rayOrigin), direction(rayDirection), result(found)
    {
    }

    // The centre strictly closer to the ray than the radius (to the origin for a centre
    // behind it).
    bool IntersectsSphere(const Sphere& sphere) override;
    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) override;

private:
    Vector3 origin;
    Vector3 direction;
    ElementsByDistance* result;
};

} // namespace VARO
