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
    // Final: GetBounds must describe what it accepts.
    bool IntersectsSphere(const Sphere& other) final { return pickSphere.Intersects(other); }
    bool GetBounds(Sphere& bounds) const final
    {
        bounds = pickSphere;
        return true;
    }

    const Sphere& GetSphere() const { return pickSphere; }

protected:
    ~SpherePicker() = default;

private:
    Sphere pickSphere;
};

} // namespace VARO
