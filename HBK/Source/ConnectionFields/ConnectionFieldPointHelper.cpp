/*
 * Implements what single-point fields share: one occupancy flag, the pairing rule, picking, and
 * the distance tests ahead of a snap. Connect and Disconnect set and clear the flag on both
 * halves, and picking and CanConnectAt read it to pass over taken fields. Connect does not test
 * the flag itself, so CanConnectAt has to be asked beforehand. FindSnap measures between the two
 * origins and FindSnapInView from the sight line, and both hand a near enough partner to the
 * derived kind's SnapOnto.
 */
#include "ConnectionFields/ConnectionFieldPointHelper.h"

#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// The square of 0.4, so it compares directly with a squared distance.
constexpr float PickRadiusSquaredConnectionFieldPointHelper = 0.16f;
// Already a squared value: the radius itself is about 0.63, not 0.4.
constexpr float DefaultSnapRadiusSquared = 0.4f;

} // namespace

// Dropping the lowest bit gives both halves of a pair the same index: types 6 and 7 both yield 3.
ConnectionFieldPointHelper::ConnectionFieldPointHelper(u32 kind, u32 type, const Matrix3D& transformation)
    : ConnectionField(kind, type, transformation), pairIndex(type >> 1)
{
}

const ConnectionFieldPointHelper* ConnectionFieldPointHelper::AsPartner(const ConnectionField* other) const
{
    return IsSameKind(other) ? dynamic_cast<const ConnectionFieldPointHelper*>(other) : nullptr;
}

// The writable version, needed because Connect and Disconnect change the other half's flag as
// well.
ConnectionFieldPointHelper* ConnectionFieldPointHelper::AsPartner(ConnectionField* other) const
{
    return IsSameKind(other) ? dynamic_cast<ConnectionFieldPointHelper*>(other) : nullptr;
}

bool ConnectionFieldPointHelper::CanConnectType(const ConnectionField* other) const
{
    // The XOR is 1 only when the types differ in nothing but the lowest bit. 6 and 7 match, while
    // 7 and 8 (XOR 15) are neighbours from different pairs and 6 and 6 (XOR 0) are the same half.
    return IsSameKind(other) && (GetType() ^ other->GetType()) == 1;
}

bool ConnectionFieldPointHelper::CanConnectAt(u32, const ConnectionField* other, u32) const
{
    return CanConnectType(other) && !IsFull() && !other->IsFull();
}

void ConnectionFieldPointHelper::Connect(ConnectionField* other, const ConnectionIndices& match,
                                         Attributes& attributes)
{
    ConnectionFieldPointHelper* partner = AsPartner(other);
    occupied = 1;
    if (partner)
        partner->occupied = 1;
    OnConnected(partner, match, attributes);
    // Passes on other rather than partner, so the notification still names the field when it is no
    // point field of this kind.
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldPointHelper::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    ConnectionFieldPointHelper* partner = AsPartner(other);
    occupied = 0;
    if (partner)
        partner->occupied = 0;
    OnDisconnected(partner);
    NotifyDisconnect(this, other, match);
}

// Does nothing by default, so kinds without attributes or state of their own need not override it.
void ConnectionFieldPointHelper::OnConnected(ConnectionFieldPointHelper*, const ConnectionIndices&,
                                             Attributes&)
{
}

void ConnectionFieldPointHelper::OnDisconnected(ConnectionFieldPointHelper*) {}

u32 ConnectionFieldPointHelper::PickRay(const Matrix3D& transformation, const Vector3& rayOrigin,
                                        const Vector3& rayDirection, float maxDistanceSquared,
                                        float& distanceSquared, u32& pointIndex, Matrix3D& localFrame) const
{
    if (IsFull())
        return 0;
    const Vector3 origin = GetOrigin(transformation);
    // This is the distance to the field, not the gap between field and ray. It is written before
    // the remaining tests, so it means a hit only when 1 is returned.
    distanceSquared = DistanceSquared(rayOrigin, origin);
    if (!(distanceSquared < maxDistanceSquared))
        return 0;
    pointIndex = 0;
    localFrame.SetIdentity();
    // A normalized copy lets callers pass a direction of any length.
    Vector3 direction = rayDirection;
    direction.Normalize();
    return RayPointDistanceSquared(rayOrigin, direction, origin) < PickRadiusSquaredConnectionFieldPointHelper
               ? 1
               : 0;
}

void ConnectionFieldPointHelper::PickNearPoint(const Matrix3D& transformation, const Vector3& point,
                                               float maxDistanceSquared, PickerAccumulator& accumulator) const
{
    if (IsFull())
        return;
    const float distanceSquared = DistanceSquared(point, GetOrigin(transformation));
    // A point exactly at the limit is still offered here, whereas PickRay refuses one.
    if (distanceSquared > maxDistanceSquared)
        return;
    // Relative to the field, the feature is the field's own origin.
    accumulator.Offer(GetKind(), this, 0, Matrix3D(), GetType(), distanceSquared);
}

float ConnectionFieldPointHelper::GetSnapRadiusSquared() const
{
    return DefaultSnapRadiusSquared;
}

u32 ConnectionFieldPointHelper::FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                                         const Matrix3D& otherTransformation, float maxDistanceSquared,
                                         float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldPointHelper* partner = AsPartner(other);
    if (!partner)
        return ConnectionResult::None;
    const Vector3 otherOrigin = GetOrigin(otherTransformation);
    const float originDistanceSquared = DistanceSquared(GetOrigin(transformation), otherOrigin);
    // Two limits apply, the caller's and the kind's own. A squared distance of 0.3 passes the
    // default 0.4 but fails if the caller allows only 0.25.
    if (!(originDistanceSquared < maxDistanceSquared) || !(originDistanceSquared < GetSnapRadiusSquared()))
        return ConnectionResult::None;
    return SnapOnto(transformation, *partner, otherTransformation, otherOrigin, maxDistanceSquared,
                    distanceSquared, snappedTransformation);
}

u32 ConnectionFieldPointHelper::FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                                               const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                               const Vector3&, float maxDistanceSquared,
                                               float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldPointHelper* partner = AsPartner(other);
    if (!partner)
        return ConnectionResult::None;
    // Depth along the sight line does not count, so a half that is far behind or in front can
    // still snap if it lines up on screen.
    const float offSightSquared = ConnectionFieldGeometry::SightLineDistanceSquared(
        eyePoint, GetOrigin(otherTransformation), GetOrigin(transformation));
    if (!(offSightSquared < GetSnapRadiusSquared()))
        return ConnectionResult::None;
    // The caller's limit is not tested here but handed to SnapOnto, together with the eye as the
    // point to measure from.
    return SnapOnto(transformation, *partner, otherTransformation, eyePoint, maxDistanceSquared,
                    distanceSquared, snappedTransformation);
}

} // namespace VARO
