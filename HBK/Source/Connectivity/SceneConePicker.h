#pragma once

#include "Base/Geometry/Cone.h"
#include "Connectivity/ScenePicker.h"

namespace VARO {

// Collects the elements whose bounding spheres overlap a cone, nearest to its apex first.
class Scene::ConePicker : public Scene::Picker
{
public:
    ConePicker(const Cone& volume, ElementsByDistance* found) : cone(volume), result(found) {}

    bool IntersectsSphere(const Sphere& sphere) override { return cone.Intersects(sphere); }
    void AddElement(PrimitiveElement* element, const Matrix3D&, const Sphere& sphere) override
    {
        result->insert({element, DistanceSquared(cone.apex, sphere.center), sphere});
    }

private:
    Cone cone;
    ElementsByDistance* result;
};

} // namespace VARO
