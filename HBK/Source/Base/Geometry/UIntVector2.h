/*
 * Pairs two unsigned sizes that start at zero; it has no arithmetic or comparison operators, so
 * callers work on the components.
 */
#pragma once

#include "Base/Types.h"

namespace VARO {

// Texture and grid dimensions.
struct UIntVector2
{
    u32 x = 0;
    u32 y = 0;

    UIntVector2() = default;
    UIntVector2(u32 xValue, u32 yValue) : x(xValue), y(yValue) {}
    UIntVector2(const UIntVector2&) = default;
    UIntVector2& operator=(const UIntVector2&) = default;

    void Set(u32 newX, u32 newY)
    {
        x = newX;
        y = newY;
    }
};

} // namespace VARO
