/*
 * Adds and scales pairs of integer coordinates component by component; += changes its left operand
 * while + and * return a new pair, and results must fit in s32.
 */
#pragma once

#include "Base/Types.h"

namespace VARO {

// A grid cell or pixel position.
struct IntVector2
{
    s32 x = 0;
    s32 y = 0;

    IntVector2() = default;
    IntVector2(s32 xValue, s32 yValue) : x(xValue), y(yValue) {}
    IntVector2(const IntVector2&) = default;
    IntVector2& operator=(const IntVector2&) = default;

    IntVector2& operator+=(const IntVector2& other)
    {
        x += other.x;
        y += other.y;
        return *this;
    }
    IntVector2 operator+(const IntVector2& other) const { return IntVector2(x + other.x, y + other.y); }
    IntVector2 operator*(s32 n) const { return IntVector2(x * n, y * n); }
};

} // namespace VARO
