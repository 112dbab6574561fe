#pragma once

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/SceneRayPicker.h"

namespace VARO {

// A ray pick that passes over hidden elements.
class Scene::HideAwareRayPicker : public Scene::RayPicker
{
public:
    using RayPicker::RayPicker;

    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) override
    {
        if (!element->IsHidden())
            RayPicker::AddElement(element, transformation, sphere);
    }
};

} // namespace VARO
