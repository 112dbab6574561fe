/*
 * Moves, scales, combines and tests rectangles by working on their two corners. Apart from
 * Normalize, nothing here reorders the corners, so mirrored rectangles stay mirrored when moved.
 */
#include "Base/Geometry/Rect.h"

#include <algorithm>
#include <utility>

namespace VARO {

void Rect::SetPosition(const Vector2& position)
{
    // Read before min changes, because the size is max - min.
    const Vector2 size = GetSize();
    min = position;
    max = position + size;
}

void Rect::Translate(const Vector2& offset)
{
    min += offset;
    max += offset;
}

Rect& Rect::operator*=(const Vector2& factors)
{
    min *= factors;
    max *= factors;
    return *this;
}

Rect& Rect::operator/=(const Vector2& divisors)
{
    min /= divisors;
    max /= divisors;
    return *this;
}

void Rect::Normalize()
{
    if (min.x > max.x)
        std::swap(min.x, max.x);
    if (min.y > max.y)
        std::swap(min.y, max.y);
}

bool Rect::Contains(const Vector2& point) const
{
    return min.x <= point.x && point.x < max.x && min.y <= point.y && point.y < max.y;
}

bool Rect::Contains(const Rect& other) const
{
    return other.min.x >= min.x && other.min.y >= min.y && max.x >= other.max.x && max.y >= other.max.y;
}

// Empty rectangles get no special treatment: starting from a default Rect, the union also covers
// the origin.
Rect& Rect::Union(const Rect& other)
{
    min.Set(std::min(min.x, other.min.x), std::min(min.y, other.min.y));
    max.Set(std::max(max.x, other.max.x), std::max(max.y, other.max.y));
    return *this;
}

Rect& Rect::Intersect(const Rect& other)
{
    // Spans 0..2 and 5..7 give min 5 and max 2, which IsValid rejects.
    min.Set(std::max(min.x, other.min.x), std::max(min.y, other.min.y));
    max.Set(std::min(max.x, other.max.x), std::min(max.y, other.max.y));
    return *this;
}

} // namespace VARO
