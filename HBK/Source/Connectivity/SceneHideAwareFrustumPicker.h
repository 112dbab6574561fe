#pragma once

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/SceneFrustumPicker.h"

namespace VARO {

// A frustum pick that passes over hidden elements.
class Scene::HideAwareFrustumPicker : public Scene::FrustumPicker
{
public:
    using FrustumPicker::FrustumPicker;

    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) override
    {
        if (!element->IsHidden())
            FrustumPicker::AddElement(element, transformation, sphere);
    }
};

} // namespace VARO
