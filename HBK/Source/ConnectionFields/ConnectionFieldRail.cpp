/*
 * Lets two rail halves connect when their up directions agree, they run parallel or opposite, and
 * their segments overlap. TestConnection judges two given placements, while SnapAlongLine builds a
 * placement from an approach and then runs the same overlap test on it. Occupancy sits on the
 * odd-typed half, whichever half Connect is called on. Connect and Disconnect change it before
 * they notify, so the notification already runs against the new state.
 */
#include "ConnectionFields/ConnectionFieldRail.h"

#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// How far (squared) the other rail's origin may lie off this rail's line.
constexpr float OnLineDistanceSquared = 0.01f;
constexpr float InViewToleranceSquared = 3.0f;

} // namespace

ConnectionFieldRail::ConnectionFieldRail(const Matrix3D& transformation, u32 type, float railLength)
    : ConnectionFieldLineHelper(Kind, type, transformation, railLength, false, false)
{
}

RefPointer<ConnectionFieldRail> ConnectionFieldRail::Create(const Matrix3D& transformation, u32 type,
                                                            float railLength)
{
    return RefPointer<ConnectionFieldRail>(new ConnectionFieldRail(transformation, type, railLength));
}

Vector3 ConnectionFieldRail::GetLineAxis(const Matrix3D& transformation) const
{
    return -GetAxisZ(transformation);
}

float ConnectionFieldRail::GetInViewToleranceSquared() const
{
    return InViewToleranceSquared;
}

// Only types 2k and 2k + 1 differ in the lowest bit alone: 4 ^ 5 is 1, while 5 ^ 6 is 3 and 4 ^ 4
// is 0.
bool ConnectionFieldRail::CanConnectType(const ConnectionField* other) const
{
    return IsSameKind(other) && (GetType() ^ other->GetType()) == 1;
}

// Compares just the lowest type bit and ignores both indices, which is looser than CanConnectType:
// types 2 and 5 pass here, though 2 ^ 5 is 7.
bool ConnectionFieldRail::CanConnectAt(u32, const ConnectionField* other, u32) const
{
    return IsSameKind(other) && ((GetType() ^ other->GetType()) & 1) != 0;
}

ConnectionFieldRail* ConnectionFieldRail::GetOddHalf(ConnectionField* other)
{
    if (GetType() & 1)
        return this;
    ConnectionFieldRail* otherRail = As<ConnectionFieldRail>(other);
    return otherRail && (otherRail->GetType() & 1) ? otherRail : nullptr;
}

void ConnectionFieldRail::Connect(ConnectionField* other, const ConnectionIndices& match,
                                  Attributes& attributes)
{
    // Called on type 4 with a partner of type 5, this marks the partner; called on type 5, it
    // marks this rail. The even half's own flag stays 0, so IsFull does not hold it back.
    if (ConnectionFieldRail* oddHalf = GetOddHalf(other))
        oddHalf->occupied = 1;
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldRail::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    if (ConnectionFieldRail* oddHalf = GetOddHalf(other))
        oddHalf->occupied = 0;
    NotifyDisconnect(this, other, match);
}

RefPointer<ConnectionField> ConnectionFieldRail::Clone() const
{
    // The defaulted copy constructor takes occupied along, so a clone of a held odd half reports
    // itself full.
    return RefPointer<ConnectionField>(new ConnectionFieldRail(*this));
}

void ConnectionFieldRail::PickNearPoint(const Matrix3D&, const Vector3&, float, PickerAccumulator&) const {}

void ConnectionFieldRail::GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices&,
                                        Vector3& axis, Vector3& secondaryAxis, Vector3& point) const
{
    const ConnectionFieldRail* field = ofThis ? this : As<ConnectionFieldRail>(other);
    // Returns with all three outputs unwritten when other is asked for and is not a rail.
    if (!field)
        return;
    const Matrix3D& frame = field->GetTransformation();
    axis = Vector3(0.0f, 1.0f, 0.0f).GetRotated(frame);
    secondaryAxis = Vector3(0.0f, 0.0f, -1.0f).GetRotated(frame);
    point = GetOrigin(frame);
}

u32 ConnectionFieldRail::GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const
{
    return ConnectionResult::Free;
}

bool ConnectionFieldRail::IsRigidWith(const ConnectionField*, const ConnectionIndices&) const
{
    return false;
}

u32 ConnectionFieldRail::ClassifyConnection(u32, u32, const u32*) const
{
    return 2;
}

u32 ConnectionFieldRail::TestConnection(const Matrix3D& transformation, const ConnectionField* otherField,
                                        const Matrix3D& otherTransformation, ConnectionIndices&) const
{
    const ConnectionFieldRail* other = As<ConnectionFieldRail>(otherField);
    if (!other || !CanConnectType(other))
        return ConnectionResult::None;
    // The up directions must agree even when the rails run opposite ways, so a half turn about y
    // is accepted and an upside-down rail is refused.
    if (!GetAxisY(transformation).IsEqual(GetAxisY(otherTransformation), AxisTolerance))
        return ConnectionResult::None;
    const Vector3 axisA = GetLineAxis(transformation);
    const Vector3 axisB = GetLineAxis(otherTransformation);
    const bool same = axisA.IsEqual(axisB, AxisTolerance);
    if (!same && !axisA.IsEqual(-axisB, AxisTolerance))
        return ConnectionResult::None;
    const Vector3 originA = GetOrigin(transformation);
    const Vector3 originB = GetOrigin(otherTransformation);
    // One point is enough because the axes have already been found parallel within AxisTolerance.
    // The limit is squared, so the origin may lie up to 0.1 off the line.
    if (!IsPointNearLine(originA, axisA, originB, OnLineDistanceSquared))
        return ConnectionResult::None;
    return ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, originB, axisB,
                                                other->GetSegment(), ConnectionResult::Rigid)
        .result;
}

u32 ConnectionFieldRail::SnapAlongLine(const Matrix3D& transformation, const ConnectionFieldLineHelper& other,
                                       const Matrix3D& otherTransformation, const Approach& approach,
                                       Matrix3D& snappedTransformation) const
{
    Matrix3D snapped = otherTransformation;
    // The turn is about y because that reverses z, along which the rail runs, and keeps the up
    // direction that TestConnection compares.
    if (!approach.parallel)
    {
        Matrix3D halfTurn;
        halfTurn.SetRotationY(ConnectionFieldGeometry::Pi);
        snapped = otherTransformation * halfTurn;
    }
    const Vector3 originA = GetOrigin(transformation);
    const Vector3 axisA = GetLineAxis(transformation);
    const Vector3 snappedOrigin = originA + axisA * approach.offset;
    // Set after the turn, so whatever translation the product left is overwritten. The offset is
    // neither rounded nor clamped, so a rail can rest anywhere along the line.
    snapped.SetTranslation(snappedOrigin);
    // Written before the overlap test, so the caller receives a placement even when the result is
    // None and must look at the result first.
    snappedTransformation = snapped;
    const Vector3 snappedAxis = GetLineAxis(snapped);
    const bool same = Dot(axisA, snappedAxis) > 0.0f;
    return ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, snappedOrigin,
                                                snappedAxis, other.GetSegment(), ConnectionResult::Rigid)
        .result;
}

} // namespace VARO
