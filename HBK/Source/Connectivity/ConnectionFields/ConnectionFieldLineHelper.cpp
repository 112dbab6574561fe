/*
 * Lets line-shaped fields take part in picking by finding the spot on their segment nearest to a
 * point and offering it to the accumulator.
 */
#include "Connectivity/ConnectionFields/ConnectionFieldLineHelper.h"

#include "Base/Geometry/Intersection.h"
#include "Connectivity/ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

void ConnectionFieldLineHelper::OfferNearestLinePoint(const Matrix3D& transformation, float length,
                                                      const Vector3& point, float maxDistanceSquared,
                                                      PickerAccumulator& accumulator) const
{
    const Vector3 start = ConnectionFieldMath::GetOrigin(transformation);
    const Vector3 end = Vector3(0.0f, length, 0.0f) * transformation;
    const Vector3 nearest = ClosestPointOnSegment(start, end, point);
    const float distanceSquared = DistanceSquared(point, nearest);
    // A distance exactly at the limit is still offered.
    if (distanceSquared > maxDistanceSquared)
        return;
    // Like every picked feature, the point is given relative to its field: along its y axis.
    const float along = Dot(nearest - start, ConnectionFieldMath::GetAxisY(transformation));
    // For an unrotated field at the origin with length 4, the point (1, 2.5, 0) gives 2.5 along y.
    Matrix3D frame;
    frame.SetTranslationMatrix(Vector3(0.0f, along, 0.0f));
    accumulator.Offer(GetKind(), this, 0, frame, GetType(), distanceSquared);
}

} // namespace VARO
