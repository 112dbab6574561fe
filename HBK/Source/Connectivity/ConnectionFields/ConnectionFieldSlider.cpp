/*
 * Decides whether two slider halves are joined, works out where one would snap onto another, and
 * counts the connections of each half. TestConnection demands collinear axes, then an overlap,
 * then matching x axes. FindSnap and FindSnapInView look for an approach and pass it to
 * SnapAlongSlider, which turns, rounds and clamps the other half before testing the overlap at the
 * new place. Connect and Disconnect change the counts on both halves in one call, so they must be
 * called once per pair, not once per side.
 */
#include "Connectivity/ConnectionFields/ConnectionFieldSlider.h"

#include "Connectivity/ConnectionFields/ConnectionFieldGeometry.h"
#include "Connectivity/ConnectionFields/ConnectionFieldMath.h"

#include <cmath>

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// Slack for taking the two y axes as equal or opposite. It is a coarse first check, and the point
// 10 units along the line narrows it further.
constexpr float AxisTolerance = 0.01f;
// How far (squared) the other slider's origin, and a point 10 units along it, may lie off this line.
constexpr float CollinearDistanceSquared = 0.0025f;
// The square root is just under 0.4, far tighter than the tolerance rails use.
constexpr float InViewToleranceSquared = 0.159992f;

} // namespace

ConnectionFieldSlider::ConnectionFieldSlider(const Matrix3D& transformation, u32 type, float length,
                                             bool startCapped, bool endCapped)
    : ConnectionFieldLineHelper(ConnectionFieldKind::Slider, type, transformation), length(length),
      startCapped(startCapped ? 1 : 0), endCapped(endCapped ? 1 : 0)
{
}

RefPointer<ConnectionFieldSlider> ConnectionFieldSlider::Create(const Matrix3D& transformation, u32 type,
                                                                float length, bool startCapped,
                                                                bool endCapped)
{
    return RefPointer<ConnectionFieldSlider>(
        new ConnectionFieldSlider(transformation, type, length, startCapped, endCapped));
}

// Null stands both for a null field and for one of another class. Callers rely on this to turn
// away other kinds with a single test.
const ConnectionFieldSlider* ConnectionFieldSlider::AsSlider(const ConnectionField* field)
{
    return dynamic_cast<const ConnectionFieldSlider*>(field);
}

ConnectionFieldSlider* ConnectionFieldSlider::AsSlider(ConnectionField* field)
{
    return dynamic_cast<ConnectionFieldSlider*>(field);
}

ConnectionFieldAxle::Segment ConnectionFieldSlider::GetSegment() const
{
    ConnectionFieldAxle::Segment segment;
    segment.type = GetType();
    segment.length = length;
    segment.startCapped = startCapped != 0;
    segment.endCapped = endCapped != 0;
    return segment;
}

bool ConnectionFieldSlider::CanConnectType(const ConnectionField* other) const
{
    // Types pair up as 2k and 2k + 1: 4 ^ 5 is 1 and passes, while 5 ^ 6 is 3 and fails.
    return IsSameKind(other) && (GetType() ^ other->GetType()) == 1;
}

bool ConnectionFieldSlider::CanConnectAt(u32, const ConnectionField* other, u32) const
{
    // The indices play no part, because a slider is one line without separate points, so the type
    // rule decides alone.
    return CanConnectType(other);
}

void ConnectionFieldSlider::Connect(ConnectionField* other, const ConnectionIndices& match,
                                    Attributes& attributes)
{
    // Both counts rise here: one call takes two fresh halves from 0 to 1 each. Calling it again
    // from the other side would count the same pair twice.
    ++connectionCount;
    if (ConnectionFieldSlider* otherSlider = AsSlider(other))
        ++otherSlider->connectionCount;
    // Comes last so that the notification finds both counts up to date.
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldSlider::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    // The count is unsigned, so lowering it from 0 would wrap to 4294967295. Each half is guarded
    // on its own because their counts can differ when one has more partners.
    if (connectionCount > 0)
        --connectionCount;
    ConnectionFieldSlider* otherSlider = AsSlider(other);
    if (otherSlider && otherSlider->connectionCount > 0)
        --otherSlider->connectionCount;
    NotifyDisconnect(this, other, match);
}

RefPointer<ConnectionField> ConnectionFieldSlider::Clone() const
{
    // The member-wise copy includes connectionCount, so the clone starts with the count of its
    // source, not with 0.
    return RefPointer<ConnectionField>(new ConnectionFieldSlider(*this));
}

u32 ConnectionFieldSlider::PickRay(const Matrix3D&, const Vector3&, const Vector3&, float, float&, u32&,
                                   Matrix3D&) const
{
    // Rays do not pick sliders, and the outputs stay unwritten. Picking goes through PickNearPoint
    // instead.
    return 0;
}

void ConnectionFieldSlider::PickNearPoint(const Matrix3D& transformation, const Vector3& point,
                                          float maxDistanceSquared, PickerAccumulator& accumulator) const
{
    OfferNearestLinePoint(transformation, length, point, maxDistanceSquared, accumulator);
}

void ConnectionFieldSlider::GetJointFrame(bool, const ConnectionField*, const ConnectionIndices&, Vector3&,
                                          Vector3&, Vector3&) const
{
}

u32 ConnectionFieldSlider::GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const
{
    return ConnectionResult::Rigid;
}

bool ConnectionFieldSlider::IsRigidWith(const ConnectionField*, const ConnectionIndices&) const
{
    return true;
}

u32 ConnectionFieldSlider::ClassifyConnection(u32, u32, const u32*) const
{
    return 2;
}

u32 ConnectionFieldSlider::TestConnection(const Matrix3D& transformation, const ConnectionField* otherField,
                                          const Matrix3D& otherTransformation, ConnectionIndices&) const
{
    const ConnectionFieldSlider* other = AsSlider(otherField);
    if (!other || !CanConnectType(other))
        return ConnectionResult::None;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    // Opposite axes are allowed as well, since the halves may be put together from either end.
    const bool same = axisA.IsEqual(axisB, AxisTolerance);
    if (!same && !axisA.IsEqual(-axisB, AxisTolerance))
        return ConnectionResult::None;
    const Vector3 originA = GetOrigin(transformation);
    const Vector3 originB = GetOrigin(otherTransformation);
    // The second point catches a small tilt that the axis check lets through. With the origin
    // exactly on the line, a tilt of 0.008 radians puts the point 10 units along about 0.08 off,
    // beyond the permitted 0.05.
    if (!IsPointNearLine(originA, axisA, originB, CollinearDistanceSquared) ||
        !IsPointNearLine(originA, axisA, originB + axisB * 10.0f, CollinearDistanceSquared))
        return ConnectionResult::None;
    const u32 result =
        ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, originB, axisB,
                                             other->GetSegment(), ConnectionResult::Rigid)
            .result;
    // Without a connection there is no twist to judge, so the overlap result goes back unchanged.
    if (!ConnectionResult::IsConnected(result))
        return result;
    // The x axes must point the same way, to within about 8 degrees. At 5 degrees the dot product
    // is 0.996 and the pair is free; at 10 degrees it is 0.985, which is 0.015 short of 1, and the
    // pair is blocked.
    const bool twisted =
        std::fabs(Dot(GetAxisX(transformation), GetAxisX(otherTransformation)) - 1.0f) >= 0.01f;
    return twisted ? ConnectionResult::Blocked : ConnectionResult::Free;
}

u32 ConnectionFieldSlider::SnapAlongSlider(const Matrix3D& transformation, const ConnectionFieldSlider& other,
                                           const Matrix3D& otherTransformation,
                                           const ConnectionFieldAxle::Approach& approach,
                                           Matrix3D& snappedTransformation) const
{
    Matrix3D snapped = otherTransformation;
    // A half turn about x reverses the y axis that sliders run along but keeps x, so the twist
    // check that follows is not upset by the turn.
    if (!approach.parallel)
    {
        Matrix3D halfTurn;
        halfTurn.SetRotationX(ConnectionFieldGeometry::Pi);
        snapped = otherTransformation * halfTurn;
    }
    // Halves twisted by more than 45 degrees do not snap. This exit and the cap exit both leave
    // snappedTransformation untouched.
    if (Dot(GetAxisX(transformation), GetAxisX(snapped)) < ConnectionFieldGeometry::Cos45)
        return ConnectionResult::None;

    // Rounding comes before clamping, so the caps have the last word on the position. With the
    // 0.08 step, an offset of 0.41 becomes 0.40.
    float position = ConnectionFieldAxle::RoundToStep(approach.offset, ConnectionFieldAxle::PositionStep);
    if (!ConnectionFieldAxle::ClampToCaps(position, approach.parallel, GetSegment(), other.GetSegment()))
        return ConnectionResult::None;

    const Vector3 originA = GetOrigin(transformation);
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 snappedOrigin = originA + axisA * position;
    // Only the translation is replaced. Apart from the half turn, the other half keeps the
    // rotation it came with.
    snapped.SetTranslation(snappedOrigin);
    snappedTransformation = snapped;
    const Vector3 snappedAxis = GetAxisY(snapped);
    // Read from the finished frame, so a half that was turned round counts as running the same
    // way.
    const bool same = Dot(axisA, snappedAxis) > 0.0f;
    return ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, snappedOrigin,
                                                snappedAxis, other.GetSegment(), ConnectionResult::Rigid)
        .result;
}

u32 ConnectionFieldSlider::FindSnap(const Matrix3D& transformation, const ConnectionField* otherField,
                                    const Matrix3D& otherTransformation, float maxDistanceSquared,
                                    float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldSlider* other = AsSlider(otherField);
    // No fullness check is needed, unlike for rails, because a slider never reports itself full.
    if (!other)
        return ConnectionResult::None;
    ConnectionFieldAxle::Approach approach;
    if (!ConnectionFieldAxle::FindApproach(GetOrigin(transformation), GetAxisY(transformation), length,
                                           GetOrigin(otherTransformation), GetAxisY(otherTransformation),
                                           other->length, maxDistanceSquared, approach))
        return ConnectionResult::None;
    // Set as soon as an approach is found, even if the twist, the caps or the overlap then refuse
    // the snap. Only the returned result tells whether there is one.
    distanceSquared = approach.distanceSquared;
    return SnapAlongSlider(transformation, *other, otherTransformation, approach, snappedTransformation);
}

u32 ConnectionFieldSlider::FindSnapInView(const Matrix3D& transformation, const ConnectionField* otherField,
                                          const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                          const Vector3& viewDirection, float maxDistanceSquared,
                                          float& distanceSquared, Matrix3D& snappedTransformation) const
{
    // Differs from FindSnap only in how the approach is found, here from the eye point and view
    // direction. Placement follows the same rules, so both searches put the half on the same grid.
    const ConnectionFieldSlider* other = AsSlider(otherField);
    if (!other)
        return ConnectionResult::None;
    ConnectionFieldAxle::Approach approach;
    if (!ConnectionFieldAxle::FindApproachInView(
            GetOrigin(transformation), GetAxisY(transformation), length, GetOrigin(otherTransformation),
            GetAxisY(otherTransformation), other->length, eyePoint, viewDirection, maxDistanceSquared,
            InViewToleranceSquared, approach))
        return ConnectionResult::None;
    distanceSquared = approach.distanceSquared;
    return SnapAlongSlider(transformation, *other, otherTransformation, approach, snappedTransformation);
}

} // namespace VARO
