#pragma once

#include "Base/Geometry/Frustum.h"
#include "Connectivity/ScenePicker.h"

namespace VARO {

// Picks the elements whose boxes lie wholly inside a frustum, nearest to its apex first.
// The class of the last sphere tested is kept for the element that follows it.
class Scene::FrustumPicker : public Scene::Picker
{
public:
    FrustumPicker(const Frustum& volume, ElementsByDistance* found) : frustum(volume), result(found) {}

    // True unless the sphere lies wholly outside.
    bool IntersectsSphere(const Sphere& sphere) override;
    // An element whose sphere crosses a side is taken only when its box lies inside.
    void AddElement(PrimitiveElement* element, const Matrix3D& transformation, const Sphere& sphere) override;

    // A Frustum::Classification.
    u32 GetLastClass() const { return lastClass; }
    const Frustum& GetFrustum() const { return frustum; }

private:
    bool IsBoxInside(PrimitiveElement* element, const Matrix3D& transformation) const;

    Frustum frustum;
    ElementsByDistance* result;
    u32 lastClass = Frustum::Outside;
};

} // namespace VARO
