#pragma once

#include "Base/Geometry/Vector3.h"

namespace VARO {

class Matrix3D;

// An axis-aligned box. The empty box runs from +FLT_MAX to -FLT_MAX, so that the first
// union with any box yields that box.
struct BoundingBox
{
    Vector3 min;
    Vector3 max;

    BoundingBox() = default;
    BoundingBox(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
        : min(minX, minY, minZ), max(maxX, maxY, maxZ)
    {
    }
    BoundingBox(const Vector3& origin, const Vector3& size) : min(origin), max(origin + size) {}
    explicit BoundingBox(const Vector3& size) : max(size) {}
    BoundingBox(const BoundingBox&) = default;
    BoundingBox& operator=(const BoundingBox&) = default;

    float GetWidth() const { return max.x - min.x; }
    float GetHeight() const { return max.y - min.y; }
    float GetDepth() const { return max.z - min.z; }
    Vector3 GetSize() const { return max - min; }
    Vector3 GetCenter() const { return min + (max - min) * 0.5f; }
    float GetVolume() const { return GetWidth() * GetHeight() * GetDepth(); }

    void Translate(const Vector3& offset)
    {
        min += offset;
        max += offset;
    }
    bool IsZero() const { return min.IsZero() && max.IsZero(); }
    BoundingBox& SetEmpty();
    BoundingBox& Union(const BoundingBox& other);

    // The axis-aligned box of the eight transformed corners; an empty box must not be transformed.
    BoundingBox operator*(const Matrix3D& matrix) const;
    BoundingBox GetRotated(const Matrix3D& matrix) const;
};

} // namespace VARO
