/*
 * Gives googletest readable text for vectors and matrices; it finds PrintTo by argument-dependent
 * lookup, so the overloads must sit in the namespace of their types and be declared before the
 * assertions that use them.
 */
#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Vector2.h"
#include "Base/Geometry/Vector3.h"

#include <ostream>

namespace VARO {

// Lets test failures show coordinates instead of bytes.
inline void PrintTo(const Vector2& v, std::ostream* stream)
{
    *stream << '(' << v.x << ", " << v.y << ')';
}

inline void PrintTo(const Vector3& v, std::ostream* stream)
{
    *stream << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

inline void PrintTo(const Matrix3D& matrix, std::ostream* stream)
{
    *stream << '[';
    for (int i = 0; i < 16; ++i)
        *stream << (i ? ", " : "") << matrix.m[i];
    *stream << ']';
}

} // namespace VARO
