#pragma once

#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/SceneConePicker.h"

namespace VARO {

// A cone pick that passes over hidden elements.
class Scene::HideAwareConePicker : public Scene::ConePicker
{
public:
    using ConePicker::ConePicker;

    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) override
    {
        if (!element->IsHidden())
            ConePicker::AddElement(element, transformation, sphere);
    }
};

} // namespace VARO
