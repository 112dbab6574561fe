#include "Base/Geometry/Vector3.h"

#include "Base/Geometry/Matrix3D.h"

#include <numbers>

namespace VARO {

namespace {

// -1, 0 or +1 when a lies below, within or above the tolerance of b.
int CompareWithTolerance(float a, float b)
{
    const float difference = a - b;
    if (std::fabs(difference) <= GeometryTolerance)
        return 0;
    return difference < 0.0f ? -1 : 1;
}

// The unit axis along the smallest component of v, ties broken towards z.
Vector3 AxisOfSmallestComponent(const Vector3& v)
{
    const float ax = std::fabs(v.x);
    const float ay = std::fabs(v.y);
    const float az = std::fabs(v.z);
    if (ay > ax)
        return az > ax ? Vector3(1.0f, 0.0f, 0.0f) : Vector3(0.0f, 0.0f, 1.0f);
    return az > ay ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(0.0f, 0.0f, 1.0f);
}

} // namespace

// Points closer than the tolerance in every component are one key. This is not a
// strict weak order (three points 0.6e-5 apart: a ~ b and b ~ c, yet a < c), so an
// ordered container keyed by points is only sound while its keys stay apart.
bool Vector3::operator<(const Vector3& other) const
{
    int order = CompareWithTolerance(x, other.x);
    if (order == 0)
        order = CompareWithTolerance(y, other.y);
    if (order == 0)
        order = CompareWithTolerance(z, other.z);
    return order < 0;
}

void Vector3::SetLength(float length)
{
    const float current = GetLength();
    if (current != 0.0f)
        *this *= length / current;
}

Vector3& Vector3::Normalize()
{
    const float length = GetLength();
    if (length != 0.0f)
        *this *= 1.0f / length;
    return *this;
}

void Vector3::SetTriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c)
{
    *this = (a - b).Cross(a - c);
    Normalize();
}

Vector3& Vector3::operator*=(const Matrix3D& matrix)
{
    *this = *this * matrix;
    return *this;
}

Vector3 Vector3::GetRotated(const Matrix3D& matrix) const
{
    const float* m = matrix.m;
    return Vector3(m[0] * x + m[4] * y + m[8] * z, m[1] * x + m[5] * y + m[9] * z,
                   m[2] * x + m[6] * y + m[10] * z);
}

Vector3 Vector3::GetUnrotated(const Matrix3D& matrix) const
{
    const float* m = matrix.m;
    return Vector3(m[0] * x + m[1] * y + m[2] * z, m[4] * x + m[5] * y + m[6] * z,
                   m[8] * x + m[9] * y + m[10] * z);
}

void Vector3::Rotate(const Matrix3D& matrix)
{
    *this = GetRotated(matrix);
}

float Vector3::GetPitch() const
{
    return std::asin(-y / GetLength());
}

float Vector3::GetYaw() const
{
    constexpr float halfTurn = std::numbers::pi_v<float>;
    constexpr float quarterTurn = halfTurn / 2.0f;
    if (std::fabs(z) < GeometryTolerance)
        return x >= 0.0f ? quarterTurn : -quarterTurn;
    float yaw = std::atan(x / z);
    if (z < 0.0f)
        yaw += x >= 0.0f ? halfTurn : -halfTurn;
    return yaw;
}

Vector3 Vector3::GetPerpendicular() const
{
    return AxisOfSmallestComponent(*this).Cross(*this);
}

bool IsPointNearLine(const Vector3& origin, const Vector3& direction, const Vector3& point,
                     float maxSquaredDistance)
{
    const float t = (point - origin).Dot(direction);
    const Vector3 foot = origin + direction * t;
    return DistanceSquared(point, foot) < maxSquaredDistance;
}

bool IsSameLine(const Vector3& origin1, const Vector3& direction1, const Vector3& origin2,
                const Vector3& direction2, float tolerance)
{
    const bool sameDirection = direction1.IsEqual(direction2, tolerance);
    const bool oppositeDirection = direction1.IsEqual(-direction2, tolerance);
    if (!sameDirection && !oppositeDirection)
        return false;
    return IsPointNearLine(origin1, direction1, origin2, tolerance);
}

} // namespace VARO
