/*
 * Decides whether two rail halves are joined, works out where one half would snap onto another,
 * and keeps track of which halves are taken. TestConnection judges two halves where they stand,
 * while FindSnap and FindSnapInView first look for an approach and hand it to SnapAlongRail, which
 * builds the moved frame. Both routes end in ConnectionFieldAxle::TestLineOverlap, fed by
 * GetSegment, so rails follow the axle's overlap rule. Connect and Disconnect keep the occupied
 * flag on the odd-typed half, and the two snap searches turn away a half whose flag is set.
 */
#include "Connectivity/ConnectionFields/ConnectionFieldRail.h"

#include "Connectivity/ConnectionFields/ConnectionFieldGeometry.h"
#include "Connectivity/ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// Slack for comparing the up axes as well as the running axes in TestConnection.
constexpr float AxisTolerance = 0.01f;
// How far (squared) the other rail's origin may lie off this rail's line.
constexpr float OnLineDistanceSquared = 0.01f;
// Rails are wide targets on screen: the projected approach may be far looser than an axle's.
constexpr float InViewToleranceSquared = 3.0f;

} // namespace

ConnectionFieldRail::ConnectionFieldRail(const Matrix3D& transformation, u32 type, float length)
    : ConnectionFieldLineHelper(ConnectionFieldKind::Rail, type, transformation), length(length)
{
}

// The constructor is protected, so code outside the class hierarchy comes through here and holds
// the new rail by RefPointer from the start.
RefPointer<ConnectionFieldRail> ConnectionFieldRail::Create(const Matrix3D& transformation, u32 type,
                                                            float length)
{
    return RefPointer<ConnectionFieldRail>(new ConnectionFieldRail(transformation, type, length));
}

// Gives null for a null field and for a field of another class, so one test by the caller covers
// both cases.
const ConnectionFieldRail* ConnectionFieldRail::AsRail(const ConnectionField* field)
{
    return dynamic_cast<const ConnectionFieldRail*>(field);
}

ConnectionFieldRail* ConnectionFieldRail::AsRail(ConnectionField* field)
{
    return dynamic_cast<ConnectionFieldRail*>(field);
}

Vector3 ConnectionFieldRail::GetRailAxis(const Matrix3D& transformation)
{
    return -GetAxisZ(transformation);
}

ConnectionFieldAxle::Segment ConnectionFieldRail::GetSegment() const
{
    ConnectionFieldAxle::Segment segment;
    // The overlap test gets no field pointers, so the segment is its only source for the type of
    // each half.
    segment.type = GetType();
    segment.length = length;
    segment.startCapped = startCapped != 0;
    segment.endCapped = endCapped != 0;
    return segment;
}

bool ConnectionFieldRail::CanConnectType(const ConnectionField* other) const
{
    // The XOR is 1 only when the types differ in the lowest bit alone: 6 and 7 pass, but 7 and 8
    // give 15 and fail although they are neighbours.
    return IsSameKind(other) && (GetType() ^ other->GetType()) == 1;
}

bool ConnectionFieldRail::CanConnectAt(u32, const ConnectionField* other, u32) const
{
    // Only the parity has to differ here, which is looser than CanConnectType: 6 and 9 give 15,
    // whose lowest bit is set, and pass.
    return IsSameKind(other) && ((GetType() ^ other->GetType()) & 1) != 0;
}

void ConnectionFieldRail::Connect(ConnectionField* other, const ConnectionIndices& match,
                                  Attributes& attributes)
{
    // Only the odd-typed half is marked, whichever side the call is made on. An even-typed half
    // stays open, so several odd ones can sit along it.
    if (GetType() & 1)
        occupied = 1;
    else if (ConnectionFieldRail* otherRail = AsRail(other); otherRail && (otherRail->GetType() & 1))
        otherRail->occupied = 1;
    // The notification comes after the flag is set, so whatever it reaches already finds the odd
    // half full.
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldRail::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    // Picks the half by the same rule as Connect, so the flag is cleared where it was set even if
    // the call comes from the other side.
    if (GetType() & 1)
        occupied = 0;
    else if (ConnectionFieldRail* otherRail = AsRail(other); otherRail && (otherRail->GetType() & 1))
        otherRail->occupied = 0;
    NotifyDisconnect(this, other, match);
}

RefPointer<ConnectionField> ConnectionFieldRail::Clone() const
{
    // The defaulted copy constructor carries occupied over too, so the clone of a full half also
    // reports itself full.
    return RefPointer<ConnectionField>(new ConnectionFieldRail(*this));
}

u32 ConnectionFieldRail::PickRay(const Matrix3D&, const Vector3&, const Vector3&, float, float&, u32&,
                                 Matrix3D&) const
{
    // Rays do not pick rails. The output parameters stay unwritten, so a caller must check the
    // result before reading them.
    return 0;
}

void ConnectionFieldRail::PickNearPoint(const Matrix3D&, const Vector3&, float, PickerAccumulator&) const {}

// Takes the frame from this rail or from the other one, as ofThis says. The axis is the up
// direction, the secondary axis the running direction. If the other field is chosen and is no
// rail, the three outputs keep their old values.
void ConnectionFieldRail::GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices&,
                                        Vector3& axis, Vector3& secondaryAxis, Vector3& point) const
{
    const ConnectionFieldRail* field = ofThis ? this : AsRail(other);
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
    const ConnectionFieldRail* other = AsRail(otherField);
    if (!other || !CanConnectType(other))
        return ConnectionResult::None;
    // The up directions must agree before anything else counts, so a rail lying upside down on the
    // line is refused even when the running axes match.
    if (!GetAxisY(transformation).IsEqual(GetAxisY(otherTransformation), AxisTolerance))
        return ConnectionResult::None;
    const Vector3 axisA = GetRailAxis(transformation);
    const Vector3 axisB = GetRailAxis(otherTransformation);
    // Halves may run the same way or exactly opposite ways. The overlap test needs to know which,
    // because it decides to which side of its origin the other segment extends.
    const bool same = axisA.IsEqual(axisB, AxisTolerance);
    if (!same && !axisA.IsEqual(-axisB, AxisTolerance))
        return ConnectionResult::None;
    const Vector3 originA = GetOrigin(transformation);
    const Vector3 originB = GetOrigin(otherTransformation);
    if (!IsPointNearLine(originA, axisA, originB, OnLineDistanceSquared))
        return ConnectionResult::None;
    return ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, originB, axisB,
                                                other->GetSegment(), ConnectionResult::Rigid)
        .result;
}

u32 ConnectionFieldRail::SnapAlongRail(const Matrix3D& transformation, const ConnectionFieldRail& other,
                                       const Matrix3D& otherTransformation,
                                       const ConnectionFieldAxle::Approach& approach,
                                       Matrix3D& snappedTransformation) const
{
    Matrix3D snapped = otherTransformation;
    // A half turn about y reverses the z axis that rails run along and leaves the up axis alone,
    // which TestConnection requires to match.
    if (!approach.parallel)
    {
        Matrix3D halfTurn;
        halfTurn.SetRotationY(ConnectionFieldGeometry::Pi);
        snapped = otherTransformation * halfTurn;
    }
    const Vector3 originA = GetOrigin(transformation);
    const Vector3 axisA = GetRailAxis(transformation);
    // The offset is measured from this rail's origin along its axis and is used unrounded, unlike
    // a slider's. With the origin at 0, the axis (0, 0, -1) and an offset of 1.5, the other origin
    // lands at (0, 0, -1.5).
    const Vector3 snappedOrigin = originA + axisA * approach.offset;
    snapped.SetTranslation(snappedOrigin);
    snappedTransformation = snapped;
    const Vector3 snappedAxis = GetRailAxis(snapped);
    // Taken from the finished frame rather than from the approach, so the overlap test sees the
    // direction the half has after any turn.
    const bool same = Dot(axisA, snappedAxis) > 0.0f;
    return ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, snappedOrigin,
                                                snappedAxis, other.GetSegment(), ConnectionResult::Rigid)
        .result;
}

u32 ConnectionFieldRail::FindSnap(const Matrix3D& transformation, const ConnectionField* otherField,
                                  const Matrix3D& otherTransformation, float maxDistanceSquared,
                                  float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldRail* other = AsRail(otherField);
    // Fullness is checked on both sides because either one may be the odd half that carries the
    // flag.
    if (!other || IsFull() || other->IsFull())
        return ConnectionResult::None;
    ConnectionFieldAxle::Approach approach;
    if (!ConnectionFieldAxle::FindApproach(GetOrigin(transformation), GetRailAxis(transformation), length,
                                           GetOrigin(otherTransformation), GetRailAxis(otherTransformation),
                                           other->length, maxDistanceSquared, approach))
        return ConnectionResult::None;
    // Written before the overlap test, so it can hold a value even when the returned result is no
    // connection. Callers must go by the result.
    distanceSquared = approach.distanceSquared;
    return SnapAlongRail(transformation, *other, otherTransformation, approach, snappedTransformation);
}

u32 ConnectionFieldRail::FindSnapInView(const Matrix3D& transformation, const ConnectionField* otherField,
                                        const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                        const Vector3& viewDirection, float maxDistanceSquared,
                                        float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldRail* other = AsRail(otherField);
    if (!other || IsFull() || other->IsFull())
        return ConnectionResult::None;
    ConnectionFieldAxle::Approach approach;
    if (!ConnectionFieldAxle::FindApproachInView(
            GetOrigin(transformation), GetRailAxis(transformation), length, GetOrigin(otherTransformation),
            GetRailAxis(otherTransformation), other->length, eyePoint, viewDirection, maxDistanceSquared,
            InViewToleranceSquared, approach))
        return ConnectionResult::None;
    distanceSquared = approach.distanceSquared;
    return SnapAlongRail(transformation, *other, otherTransformation, approach, snappedTransformation);
}

} // namespace VARO
