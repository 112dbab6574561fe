#pragma once

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"

#include <cmath>
#include <numbers>

namespace VARO {

// Angles, turns and sight lines of the line and point fields.
namespace ConnectionFieldGeometry {

inline constexpr float Pi = std::numbers::pi_v<float>;
inline constexpr float TwoPi = 2.0f * Pi;
// cos 45 degrees: axes closer than this to each other count as parallel.
inline constexpr float Cos45 = 0.70710677f;

// The angle of a cosine, with cosines within 0.00001 of +-1 taken as exactly 0 or pi,
// so that rounding in a dot product cannot make a nearly straight angle turn.
inline float AngleFromCosine(float cosine)
{
    if (cosine > 0.99999f)
        return 0.0f;
    if (cosine < -0.99999f)
        return Pi;
    return std::acos(cosine);
}

// A rotation about axis through the world origin.
inline Matrix3D RotationAbout(const Vector3& axis, float angle)
{
    Matrix3D rotation;
    rotation.SetRotation(axis, angle);
    return rotation;
}

// Squared distance of point from the ray that starts at eye and runs through target.
inline float SightLineDistanceSquared(const Vector3& eye, const Vector3& target, const Vector3& point)
{
    Vector3 direction = target - eye;
    direction.Normalize();
    return RayPointDistanceSquared(eye, direction, point);
}

} // namespace ConnectionFieldGeometry

} // namespace VARO
