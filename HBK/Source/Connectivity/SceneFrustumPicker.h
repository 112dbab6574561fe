#pragma once

#include "Base/Geometry/Frustum.h"
#include "Connectivity/ScenePicker.h"

namespace VARO {

// Picks what lies inside a frustum. The class of the last sphere tested is kept for the
// element that follows it.
class Scene::FrustumPicker : public Scene::Picker
{
public:
    explicit FrustumPicker(const Frustum& volume) : frustum(volume) {}

    // True unless the sphere lies wholly outside.
    bool IntersectsSphere(const Sphere& sphere) override;

    // A Frustum::Classification.
    u32 GetLastClass() const { return lastClass; }
    const Frustum& GetFrustum() const { return frustum; }

protected:
    ~FrustumPicker() = default;

private:
    Frustum frustum;
    u32 lastClass = Frustum::Outside;
};

} // namespace VARO
