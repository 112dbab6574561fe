#pragma once

#include "Base/Geometry/Sphere.h"
#include "Connectivity/ScenePicker.h"

namespace VARO {

// Descends into whatever touches its sphere; what it keeps is left to the kinds below it.
class Scene::SpherePicker : public Scene::Picker
{
public:
    explicit SpherePicker(const Sphere& volume) : pickSphere(volume) {}

    // Touching counts.
    bool IntersectsSphere(const Sphere& other) override { return pickSphere.Intersects(other); }

    const Sphere& GetSphere() const { return pickSphere; }

protected:
    ~SpherePicker() = default;

private:
    Sphere pickSphere;
};

} // namespace VARO
