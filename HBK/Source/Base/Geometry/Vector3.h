#pragma once

#include "Base/Geometry/GeometryTolerance.h"

#include <cmath>

namespace VARO {

class Matrix3D;

// A point or direction of the three-dimensional scene.
struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vector3() = default;
    Vector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}
    Vector3(const Vector3&) = default;
    Vector3& operator=(const Vector3&) = default;

    // Components by axis index (0 = x, 1 = y, 2 = z), and as an array for the rendering interface.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    void Set(const Vector3& other) { *this = other; }
    void SetZero() { x = y = z = 0.0f; }

    float GetSquaredLength() const { return x * x + y * y + z * z; }
    float GetLength() const { return std::sqrt(GetSquaredLength()); }
    bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }
    bool IsNearZero() const
    {
        return std::fabs(x) < GeometryTolerance && std::fabs(y) < GeometryTolerance &&
               std::fabs(z) < GeometryTolerance;
    }
    bool IsEqual(const Vector3& other, float tolerance) const
    {
        return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
               std::fabs(z - other.z) <= tolerance;
    }
    bool operator==(const Vector3& other) const { return IsEqual(other, GeometryTolerance); }
    bool operator!=(const Vector3& other) const { return !(*this == other); }
    // Tolerant, and therefore not a strict weak order: see its definition.
    bool operator<(const Vector3& other) const;

    // A zero vector is left unchanged.
    void SetLength(float length);
    Vector3& Normalize();

    float Dot(const Vector3& other) const { return x * other.x + y * other.y + z * other.z; }
    Vector3 Cross(const Vector3& other) const
    {
        return Vector3(y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x);
    }
    // Normal of the triangle a, b, c: towards the side from which the corners run counter-clockwise.
    void SetTriangleNormal(const Vector3& a, const Vector3& b, const Vector3& c);

    Vector3& operator+=(const Vector3& other)
    {
        x += other.x;
        y += other.y;
        z += other.z;
        return *this;
    }
    Vector3 operator+(const Vector3& other) const { return Vector3(x + other.x, y + other.y, z + other.z); }
    Vector3 operator+(float s) const { return Vector3(x + s, y + s, z + s); }
    Vector3& operator-=(const Vector3& other)
    {
        x -= other.x;
        y -= other.y;
        z -= other.z;
        return *this;
    }
    void Subtract(const Vector3& other) { *this -= other; }
    Vector3 operator-(const Vector3& other) const { return Vector3(x - other.x, y - other.y, z - other.z); }
    Vector3 operator-() const { return Vector3(-x, -y, -z); }
    void Scale(float sx, float sy, float sz)
    {
        x *= sx;
        y *= sy;
        z *= sz;
    }
    Vector3& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
    // Divisors are not checked for zero.
    Vector3& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    void Divide(float s) { *this /= s; }
    Vector3 operator/(float s) const { return Vector3(x / s, y / s, z / s); }

    // Transformed as a point (translation included) or as a direction (3x3 part only).
    Vector3& operator*=(const Matrix3D& matrix);
    Vector3 GetRotated(const Matrix3D& matrix) const;
    // The direction in the frame of the matrix's rotation (the inverse of GetRotated for a rotation).
    Vector3 GetUnrotated(const Matrix3D& matrix) const;
    void Rotate(const Matrix3D& matrix);

    // Elevation in radians, positive for directions with negative y; the vector must not be zero.
    float GetPitch() const;
    // Heading about the y axis: 0 along +z, +pi/2 along +x.
    float GetYaw() const;
    // A vector at right angles to this one, not normalised; zero for the zero vector.
    Vector3 GetPerpendicular() const;
};

inline float Dot(const Vector3& a, const Vector3& b)
{
    return a.Dot(b);
}

inline Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return a.Cross(b);
}

inline float DistanceSquared(const Vector3& a, const Vector3& b)
{
    return (a - b).GetSquaredLength();
}

inline float Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).GetLength();
}

// direction must be of unit length; the bound is strict.
bool IsPointNearLine(const Vector3& origin, const Vector3& direction, const Vector3& point,
                     float maxSquaredDistance);

// tolerance bounds each direction component and, as a squared distance, the second origin's
// distance from the first line; direction1 must be of unit length.
bool IsSameLine(const Vector3& origin1, const Vector3& direction1, const Vector3& origin2,
                const Vector3& direction2, float tolerance);

} // namespace VARO
