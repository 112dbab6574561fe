#pragma once

#include "Base/Geometry/Vector2.h"

namespace VARO {

// A float rectangle of the user interface. y grows downwards: min is the top-left corner,
// max the bottom-right one. min.x > max.x describes a horizontally mirrored image.
struct Rect
{
    Vector2 min;
    Vector2 max;

    Rect() = default;
    Rect(float left, float top, float right, float bottom) : min(left, top), max(right, bottom) {}
    Rect(const Vector2& position, float width, float height)
        : min(position), max(position.x + width, position.y + height)
    {
    }
    Rect(const Vector2& position, const Vector2& size) : min(position), max(position + size) {}
    explicit Rect(const Vector2& size) : max(size) {}
    Rect(const Rect&) = default;
    Rect& operator=(const Rect&) = default;

    float GetWidth() const { return max.x - min.x; }
    float GetHeight() const { return max.y - min.y; }
    float GetAbsoluteWidth() const { return std::fabs(GetWidth()); }
    float GetAbsoluteHeight() const { return std::fabs(GetHeight()); }
    Vector2 GetSize() const { return Vector2(GetWidth(), GetHeight()); }
    Vector2 GetAbsoluteSize() const { return Vector2(GetAbsoluteWidth(), GetAbsoluteHeight()); }

    void SetPosition(const Vector2& position);
    void SetSize(const Vector2& size) { max = min + size; }
    void Translate(const Vector2& offset);
    Rect& operator*=(const Vector2& factors);
    Rect& operator/=(const Vector2& divisors);
    void Normalize();

    bool IsValid() const { return max.x > min.x && max.y > min.y; }
    bool IsZero() const { return min.IsZero() && max.IsZero(); }
    bool IsMirrored() const { return min.x > max.x; }
    Rect GetMirrored() const { return Rect(max.x, min.y, min.x, max.y); }

    Vector2& GetTopLeft() { return min; }
    const Vector2& GetTopLeft() const { return min; }
    Vector2& GetBottomRight() { return max; }
    const Vector2& GetBottomRight() const { return max; }
    Vector2 GetTopRight() const { return Vector2(max.x, min.y); }
    Vector2 GetBottomLeft() const { return Vector2(min.x, max.y); }

    bool operator==(const Rect& other) const { return min == other.min && max == other.max; }
    bool operator!=(const Rect& other) const { return !(*this == other); }

    // Half-open: the right and bottom edges are outside.
    bool Contains(const Vector2& point) const;
    // Inclusive: a rectangle contains itself.
    bool Contains(const Rect& other) const;
    Rect& Union(const Rect& other);
    // The result is invalid when the rectangles do not overlap.
    Rect& Intersect(const Rect& other);
};

} // namespace VARO
