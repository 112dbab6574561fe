#pragma once

#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Sphere.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

namespace VARO {

class Camera;

// Backs a camera's eye off along its viewing direction until every sphere it is shown fits
// the frustum, centred on a given point. The spheres are shown one at a time, so that a
// model's hundreds of thousands of volume corners need not be gathered first. With a share
// below 1 the spheres fit the middle share of the view's width and height.
class CameraFit
{
public:
    // The camera's view matrix must be up to date: the frustum's sides turn with it.
    CameraFit(const Camera& camera, const Vector3& center, float width, float height, float share = 1.0f);

    void Add(const Sphere& sphere)
    {
        for (Plane& plane : planes)
        {
            if (sphere.radius > plane.GetDistance(sphere.center))
                plane.SetPoint(sphere.center - plane.normal * sphere.radius);
        }
        ++count;
    }

    static constexpr u32 kSides = 4;
    // How far the sphere reaches past one side as it stands now; Add pushes a side out only
    // where this is above zero.
    float GetOverhang(const Sphere& sphere, u32 side) const
    {
        return sphere.radius - planes[side].GetDistance(sphere.center);
    }
    // False when the sphere, and so anything inside it, lies within every side.
    bool WouldMove(const Sphere& sphere) const
    {
        for (u32 side = 0; side < kSides; ++side)
        {
            if (GetOverhang(sphere, side) > 0.0f)
                return true;
        }
        return false;
    }

    // Moves the eye and the target; the caller rebuilds the view. Without a sphere every
    // side would pass through the centre and put the eye on it: nothing moves then.
    void ApplyTo(Camera& camera) const;

private:
    Vector3 center;
    // Left, right, bottom and top sides of the frustum, pushed out to the spheres.
    Plane planes[kSides];
    u32 count = 0;
};

} // namespace VARO
