#pragma once

#include "Connectivity/SceneSpherePicker.h"

namespace VARO {

// Collects the visible elements near a sphere, nearest to its centre first.
class Scene::HideAwareOrderedElementsSpherePicker : public Scene::SpherePicker
{
public:
    HideAwareOrderedElementsSpherePicker(const Sphere& volume, ElementsByDistance* found)
        : SpherePicker(volume), result(found)
    {
    }

    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) override;

private:
    ElementsByDistance* result;
};

} // namespace VARO
