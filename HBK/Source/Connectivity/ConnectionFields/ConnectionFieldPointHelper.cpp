/*
 * Holds the pairing rules and near-point picking shared by fields that connect at a single origin.
 */
#include "Connectivity/ConnectionFields/ConnectionFieldPointHelper.h"

#include "Connectivity/ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

bool ConnectionFieldPointHelper::CanConnectType(const ConnectionField* other) const
{
    // The types may differ only in the lowest bit: 20 and 21 match, but 21 and 22 do not, though
    // they are neighbours.
    return IsSameKind(other) && (GetType() ^ other->GetType()) == 1;
}

// The indices are ignored, since such a field has one point.
bool ConnectionFieldPointHelper::CanConnectAt(u32, const ConnectionField* other, u32) const
{
    return CanConnectType(other) && !IsFull() && !other->IsFull();
}

void ConnectionFieldPointHelper::PickNearPoint(const Matrix3D& transformation, const Vector3& point,
                                               float maxDistanceSquared, PickerAccumulator& accumulator) const
{
    if (IsFull())
        return;
    const float distanceSquared = DistanceSquared(point, ConnectionFieldMath::GetOrigin(transformation));
    if (distanceSquared > maxDistanceSquared)
        return;
    // Relative to the field, the feature is the field's own origin.
    accumulator.Offer(GetKind(), this, 0, Matrix3D(), GetType(), distanceSquared);
}

} // namespace VARO
