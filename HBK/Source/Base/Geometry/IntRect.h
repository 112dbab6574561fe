/*
 * Holds four integer edges and narrows them by intersection, after which IsValid tells whether any
 * area is left.
 */
#pragma once

#include "Base/Types.h"

#include <algorithm>

namespace VARO {

// An integer rectangle (grid areas, printed pages); y grows downwards.
struct IntRect
{
    s32 left = 0;
    s32 top = 0;
    s32 right = 0;
    s32 bottom = 0;

    IntRect() = default;
    IntRect(s32 leftEdge, s32 topEdge, s32 rightEdge, s32 bottomEdge)
        : left(leftEdge), top(topEdge), right(rightEdge), bottom(bottomEdge)
    {
    }

    s32 GetWidth() const { return right - left; }
    s32 GetHeight() const { return bottom - top; }
    bool IsValid() const { return left < right && top < bottom; }
    // Changes this rectangle. Disjoint spans leave crossed edges: 0 to 4 against 6 to 9 gives left
    // 6, right 4, width -2.
    IntRect& Intersect(const IntRect& other)
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
        return *this;
    }
};

} // namespace VARO
