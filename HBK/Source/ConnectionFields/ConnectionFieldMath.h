#pragma once

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Plane.h"
#include "Base/Geometry/Vector3.h"
#include "Base/Types.h"

#include <algorithm>
#include <cmath>

namespace VARO {

// Small geometry steps the field tests share; distances and intersections are in
// Base/Geometry/Intersection.h.
namespace ConnectionFieldMath {

// Origins closer than 0.04 coincide.
inline constexpr float CoincidentDistanceSquared = 0.0016f;
// How far from 1 the dot product of two axes may be for them to count as aligned.
inline constexpr float AxisTolerance = 0.01f;

inline Vector3 GetAxisX(const Matrix3D& matrix)
{
    return Vector3(matrix.m[0], matrix.m[1], matrix.m[2]);
}

inline Vector3 GetAxisY(const Matrix3D& matrix)
{
    return Vector3(matrix.m[4], matrix.m[5], matrix.m[6]);
}

inline Vector3 GetAxisZ(const Matrix3D& matrix)
{
    return Vector3(matrix.m[8], matrix.m[9], matrix.m[10]);
}

inline Vector3 GetOrigin(const Matrix3D& matrix)
{
    return Vector3(matrix.m[12], matrix.m[13], matrix.m[14]);
}

// Values far beyond any grid are clamped, so the result always fits s32 with room to add.
inline s32 RoundToInt(float value)
{
    constexpr float limit = 1.0e8f;
    return static_cast<s32>(std::lround(std::clamp(value, -limit, limit)));
}

// acos that tolerates dot products a rounding step outside [-1, 1].
inline float SafeAcos(float cosine)
{
    return std::acos(std::clamp(cosine, -1.0f, 1.0f));
}

// The line's hit on the plane through planePoint; false only when they run parallel.
inline bool LinePlaneIntersect(const Vector3& origin, const Vector3& direction, const Vector3& planeNormal,
                               const Vector3& planePoint, Vector3& hit)
{
    return VARO::LinePlaneIntersect(origin, direction, Plane(planeNormal, planePoint), hit);
}

} // namespace ConnectionFieldMath

} // namespace VARO
