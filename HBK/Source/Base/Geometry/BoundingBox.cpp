/*
 * Computes axis-aligned bounds by componentwise minimum and maximum. The matrix product and the
 * rotation each hand a point function to one shared helper, which grows an empty box around the
 * moved corners.
 */
#include "Base/Geometry/BoundingBox.h"

#include "Base/Geometry/Matrix3D.h"

#include <algorithm>
#include <cfloat>

namespace VARO {

namespace {

// The result encloses the moved box rather than fitting it, so two calls in turn can give a larger
// box than one call with the combined matrix.
template <class Transform> BoundingBox TransformCorners(const BoundingBox& box, Transform transform)
{
    BoundingBox result;
    result.SetEmpty();
    for (int corner = 0; corner < 8; ++corner)
    {
        // Each bit of the counter picks one axis: corner 5 (binary 101) takes max.x, min.y and
        // max.z.
        const Vector3 p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                        (corner & 4) ? box.max.z : box.min.z);
        const Vector3 q = transform(p);
        result.min.Set(
            Vector3(std::min(result.min.x, q.x), std::min(result.min.y, q.y), std::min(result.min.z, q.z)));
        result.max.Set(
            Vector3(std::max(result.max.x, q.x), std::max(result.max.y, q.y), std::max(result.max.z, q.z)));
    }
    return result;
}

} // namespace

BoundingBox& BoundingBox::SetEmpty()
{
    min = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
    max = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    return *this;
}

BoundingBox& BoundingBox::Union(const BoundingBox& other)
{
    min = Vector3(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
    max = Vector3(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
    return *this;
}

BoundingBox BoundingBox::operator*(const Matrix3D& matrix) const
{
    return TransformCorners(*this, [&matrix](const Vector3& p) { return p * matrix; });
}

BoundingBox BoundingBox::GetRotated(const Matrix3D& matrix) const
{
    return TransformCorners(*this, [&matrix](const Vector3& p) { return p.GetRotated(matrix); });
}

} // namespace VARO
