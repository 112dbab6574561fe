#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector3.h"

#include <gtest/gtest.h>

#include <numbers>

namespace VARO {

// pi: a half turn, in radians.
inline constexpr float HalfTurn = std::numbers::pi_v<float>;

// A field frame at origin, turned by twist about its own y axis.
inline Matrix3D Placed(const Vector3& origin, float twist = 0.0f)
{
    Matrix3D frame;
    frame.SetRotationY(twist);
    frame.SetTranslation(origin);
    return frame;
}

// The same with its y and z axes reversed (a half turn about x), then twisted about its own y.
inline Matrix3D PlacedReversed(const Vector3& origin, float twist = 0.0f)
{
    Matrix3D halfTurn;
    halfTurn.SetRotationX(HalfTurn);
    Matrix3D frame = halfTurn * Placed(Vector3(), twist);
    frame.SetTranslation(origin);
    return frame;
}

// A frame along the world y axis at height y, as line fields are laid out in these tests.
inline Matrix3D Along(float y, float twist = 0.0f)
{
    return Placed(Vector3(0.0f, y, 0.0f), twist);
}

inline Matrix3D Against(float y, float twist = 0.0f)
{
    return PlacedReversed(Vector3(0.0f, y, 0.0f), twist);
}

// A frame turned by angle about axis, at origin.
inline Matrix3D Tilted(const Vector3& axis, float angle, const Vector3& origin = Vector3())
{
    Matrix3D frame;
    frame.SetRotation(axis, angle);
    frame.SetTranslation(origin);
    return frame;
}

inline Vector3 AxisX(const Matrix3D& m)
{
    return Vector3(m.m[0], m.m[1], m.m[2]);
}

inline Vector3 AxisY(const Matrix3D& m)
{
    return Vector3(m.m[4], m.m[5], m.m[6]);
}

inline Vector3 AxisZ(const Matrix3D& m)
{
    return Vector3(m.m[8], m.m[9], m.m[10]);
}

inline Vector3 Origin(const Matrix3D& m)
{
    return Vector3(m.m[12], m.m[13], m.m[14]);
}

inline ::testing::AssertionResult VectorNear(const Vector3& actual, const Vector3& expected,
                                             float tolerance = 1e-4f)
{
    if (actual.IsEqual(expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
           << expected.y << ", " << expected.z << ")";
}

} // namespace VARO
