/*
 * Implements a ball-joint connection point: it tests whether two halves coincide, proposes a
 * transformation that brings them together, and records the join. FindSnap and FindSnapInView only
 * compute a placement, while TestConnection judges two fields as they stand; none of the three
 * changes a field. Connect marks both balls occupied, fills the joint attributes for flexible
 * types and then notifies, and Disconnect clears the marks. The occupied flag is what IsFull
 * reports, so picking and snapping pass over a ball in use.
 */
#include "Connectivity/ConnectionFields/ConnectionFieldBall.h"

#include "Connectivity/ConnectionFields/ConnectionFieldGeometry.h"
#include "Connectivity/ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;
using ConnectionFieldGeometry::Pi;

namespace {

// Origins closer than 0.04 coincide.
constexpr float CoincidentDistanceSquared = 0.0016f;
// Compared with a squared distance: a ray picks the ball when it passes within 0.4 units of the
// origin.
constexpr float PickRadiusSquared = 0.16f;
// Also a squared value, so snapping reaches about 0.63 units, not 0.4.
constexpr float SnapDistanceSquared = 0.4f;

} // namespace

// Dropping the lowest bit gives both halves of a pair the same index: types 6 and 7 both yield 3.
// IsFlexible compares this index with half of FlexibleTypeStart, so 999000 and 999001 both count
// as flexible.
ConnectionFieldBall::ConnectionFieldBall(const Matrix3D& transformation, u32 type)
    : ConnectionFieldPointHelper(ConnectionFieldKind::Ball, type, transformation), pairIndex(type >> 1),
      // The fourth value starts at zero too: a flexible ball read without flex values
      // still hands a defined value to its joint.
      flex{-Pi, Pi, Pi, 0.0f, 0.0f}
{
}

RefPointer<ConnectionFieldBall> ConnectionFieldBall::Create(const Matrix3D& transformation, u32 type)
{
    return RefPointer<ConnectionFieldBall>(new ConnectionFieldBall(transformation, type));
}

void ConnectionFieldBall::SetFlexAttributes(float flex1, float flex2, float flex3, float flex4, float flex5)
{
    flex[0] = flex1;
    flex[1] = flex2;
    flex[2] = flex3;
    flex[3] = flex4;
    flex[4] = flex5;
    // From here on FillFlexJoint prefers this ball's own values to its partner's.
    hasFlex = 1;
}

const ConnectionFieldBall* ConnectionFieldBall::AsBall(const ConnectionField* field)
{
    return dynamic_cast<const ConnectionFieldBall*>(field);
}

// Gives null for a null field as well as for one of another class; Connect and Disconnect then
// have no partner ball to mark.
ConnectionFieldBall* ConnectionFieldBall::AsBall(ConnectionField* field)
{
    return dynamic_cast<ConnectionFieldBall*>(field);
}

// Side A of the joint is this ball, side B is other. Without other, GetJointFrame leaves the B
// vectors as the caller passed them.
void ConnectionFieldBall::FillFlexJoint(const ConnectionFieldBall* other, const ConnectionIndices& match,
                                        Attributes& attributes) const
{
    attributes.excludeCollision = 1;
    attributes.hasExtraVectors = 1;
    attributes.hasAngularLimits = 1;
    GetJointFrame(true, other, match, attributes.axisA, attributes.secondaryAxisA, attributes.pointA);
    GetJointFrame(false, other, match, attributes.axisB, attributes.secondaryAxisB, attributes.pointB);
    // This ball's values win when both sides have some. With no partner there is nothing to
    // mirror, so even the constructor's defaults are used.
    if (hasFlex || !other)
    {
        attributes.extraVector2 = Vector3(flex[3], flex[4], flex[4]);
        // Only the x limits are written; y and z keep what the caller put there.
        attributes.angularMinimum.x = flex[0];
        attributes.angularMaximum.x = flex[1];
        attributes.angularValue = flex[2];
        return;
    }
    // The values belong to the other side of the joint: mirror the turn range.
    attributes.extraVector2 = Vector3(other->flex[3], other->flex[4], other->flex[4]);
    // Seen from the other side a turn changes sign, so the limits swap as well as negate: a range
    // of -0.5 to 1.0 becomes -1.0 to 0.5, which keeps the minimum below the maximum.
    attributes.angularMinimum.x = -other->flex[1];
    attributes.angularMaximum.x = -other->flex[0];
    attributes.angularValue = other->flex[2];
}

void ConnectionFieldBall::Connect(ConnectionField* other, const ConnectionIndices& match,
                                  Attributes& attributes)
{
    ConnectionFieldBall* otherBall = AsBall(other);
    occupied = 1;
    if (otherBall)
        otherBall->occupied = 1;
    if (IsFlexible())
        FillFlexJoint(otherBall, match, attributes);
    // Comes last, once both flags and any flex attributes are in place.
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldBall::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    occupied = 0;
    if (ConnectionFieldBall* otherBall = AsBall(other))
        otherBall->occupied = 0;
    NotifyDisconnect(this, other, match);
}

RefPointer<ConnectionField> ConnectionFieldBall::Clone() const
{
    // The copy takes over the occupied flag too, so a clone of a joined ball starts out full.
    return RefPointer<ConnectionField>(new ConnectionFieldBall(*this));
}

u32 ConnectionFieldBall::PickRay(const Matrix3D& transformation, const Vector3& rayOrigin,
                                 const Vector3& rayDirection, float maxDistanceSquared,
                                 float& distanceSquared, u32& pointIndex, Matrix3D& localFrame) const
{
    if (IsFull())
        return 0;
    const Vector3 origin = GetOrigin(transformation);
    // Measured from the ray's start to the ball, not from the ray's line. It is written before the
    // range test, so callers must go by the return value.
    distanceSquared = DistanceSquared(rayOrigin, origin);
    if (!(distanceSquared < maxDistanceSquared))
        return 0;
    pointIndex = 0;
    localFrame.SetIdentity();
    Vector3 direction = rayDirection;
    direction.Normalize();
    return RayPointDistanceSquared(rayOrigin, direction, origin) < PickRadiusSquared ? 1 : 0;
}

void ConnectionFieldBall::GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices&,
                                        Vector3& axis, Vector3& secondaryAxis, Vector3& point) const
{
    const ConnectionField* field = ofThis ? this : other;
    if (!field)
        return;
    const Matrix3D& frame = field->GetTransformation();
    axis = Vector3(0.0f, 1.0f, 0.0f).GetRotated(frame);
    secondaryAxis = Vector3(0.0f, 0.0f, 1.0f).GetRotated(frame);
    point = GetOrigin(frame);
}

u32 ConnectionFieldBall::GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const
{
    return ConnectionResult::Free;
}

bool ConnectionFieldBall::IsRigidWith(const ConnectionField*, const ConnectionIndices&) const
{
    return false;
}

u32 ConnectionFieldBall::ClassifyConnection(u32, u32, const u32*) const
{
    return 2;
}

u32 ConnectionFieldBall::TestConnection(const Matrix3D& transformation, const ConnectionField* other,
                                        const Matrix3D& otherTransformation, ConnectionIndices&) const
{
    // Occupancy plays no part here: a pair that is already joined still tests as Free.
    if (!CanConnectType(other))
        return ConnectionResult::None;
    const float distanceSquared = DistanceSquared(GetOrigin(transformation), GetOrigin(otherTransformation));
    return distanceSquared < CoincidentDistanceSquared ? ConnectionResult::Free : ConnectionResult::None;
}

u32 ConnectionFieldBall::FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                                  const Matrix3D& otherTransformation, float maxDistanceSquared,
                                  float& distanceSquared, Matrix3D& snappedTransformation) const
{
    if (!IsSameKind(other) || IsFull() || other->IsFull())
        return ConnectionResult::None;
    const Vector3 origin = GetOrigin(transformation);
    const float originDistanceSquared = DistanceSquared(origin, GetOrigin(otherTransformation));
    if (!(originDistanceSquared < maxDistanceSquared) || !(originDistanceSquared < SnapDistanceSquared))
        return ConnectionResult::None;
    // A ball leaves rotation open, so other keeps its own orientation and only its origin moves
    // onto this one.
    snappedTransformation = otherTransformation;
    snappedTransformation.SetTranslation(origin);
    distanceSquared = originDistanceSquared;
    return ConnectionResult::Rigid | ConnectionResult::Free;
}

u32 ConnectionFieldBall::FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                                        const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                        const Vector3&, float maxDistanceSquared, float& distanceSquared,
                                        Matrix3D& snappedTransformation) const
{
    if (!IsSameKind(other) || IsFull() || other->IsFull())
        return ConnectionResult::None;
    const Vector3 origin = GetOrigin(transformation);
    const Vector3 otherOrigin = GetOrigin(otherTransformation);
    // Unlike FindSnap, this sets no limit on the distance between the two origins themselves.
    if (!(ConnectionFieldGeometry::SightLineDistanceSquared(eyePoint, otherOrigin, origin) <
          SnapDistanceSquared))
        return ConnectionResult::None;
    snappedTransformation = otherTransformation;
    snappedTransformation.SetTranslation(origin);
    // The distance reported is from the eye to this ball, where FindSnap reports the gap between
    // the origins. Both outputs are already written when the range test fails, so they count only
    // if the result is not None.
    distanceSquared = DistanceSquared(eyePoint, origin);
    if (!(distanceSquared < maxDistanceSquared))
        return ConnectionResult::None;
    return ConnectionResult::Rigid | ConnectionResult::Free;
}

} // namespace VARO
