/*
 * Provides the component-wise arithmetic on which Rect builds its corners and sizes. Products and
 * quotients of two vectors work per axis, which lets one factor scale width and another height.
 * Equality is tolerant, whereas IsZero is exact.
 */
#pragma once

#include "Base/Geometry/GeometryTolerance.h"

#include <cmath>

namespace VARO {

// A point, offset or size of the two-dimensional user interface (x = width, y = height).
struct Vector2
{
    // x and y must stay adjacent and in this order, because the pointer conversions expose them as
    // an array starting at x.
    float x = 0.0f;
    float y = 0.0f;

    Vector2() = default;
    Vector2(float xValue, float yValue) : x(xValue), y(yValue) {}
    Vector2(const Vector2&) = default;
    Vector2& operator=(const Vector2&) = default;

    // Components by axis index, and as an array for the rendering interface.
    operator float*() { return &x; }
    operator const float*() const { return &x; }

    void Set(float newX, float newY)
    {
        x = newX;
        y = newY;
    }
    // Signed: a size with one negative component, as of a mirrored rectangle, gives a negative
    // area.
    float GetArea() const { return x * y; }
    bool IsZero() const { return x == 0.0f && y == 0.0f; }

    Vector2& operator+=(const Vector2& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    Vector2 operator+(const Vector2& other) const { return Vector2(x + other.x, y + other.y); }
    Vector2 operator+(float s) const { return Vector2(x + s, y + s); }
    Vector2& operator-=(const Vector2& other)
    {
        x -= other.x;
        y -= other.y;
        return *this;
    }
    Vector2 operator-(const Vector2& other) const { return Vector2(x - other.x, y - other.y); }
    void Scale(float sx, float sy)
    {
        x *= sx;
        y *= sy;
    }
    Vector2& operator*=(const Vector2& other)
    {
        x *= other.x;
        y *= other.y;
        return *this;
    }
    Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
    // Divisors are not checked for zero.
    Vector2& operator/=(const Vector2& other)
    {
        x /= other.x;
        y /= other.y;
        return *this;
    }

    // Nearness is not transitive: a may equal b and b equal c while a and c differ.
    bool operator==(const Vector2& other) const
    {
        return std::fabs(x - other.x) <= GeometryTolerance && std::fabs(y - other.y) <= GeometryTolerance;
    }
    bool operator!=(const Vector2& other) const { return !(*this == other); }
};

// Saves the square root when comparing distances; limits must then be squared too, 25 for a
// distance of 5.
inline float DistanceSquared(const Vector2& a, const Vector2& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

inline float Distance(const Vector2& a, const Vector2& b)
{
    return std::sqrt(DistanceSquared(a, b));
}

} // namespace VARO
