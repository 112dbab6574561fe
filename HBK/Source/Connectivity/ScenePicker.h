#pragma once

#include "Connectivity/Scene.h"

namespace VARO {

struct Sphere;

// One spatial query over a scene's elements. Pickers live on their caller's stack.
class Scene::Picker
{
public:
    // Whether the walk descends into what the sphere bounds.
    virtual bool IntersectsSphere(const Sphere& sphere) = 0;
    virtual void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) = 0;
    // A world sphere outside which IntersectsSphere accepts nothing, when there is one;
    // with it the walk looks only at elements near the pick.
    virtual bool GetBounds(Sphere& bounds) const
    {
        (void)bounds;
        return false;
    }

protected:
    ~Picker() = default;
};

} // namespace VARO
