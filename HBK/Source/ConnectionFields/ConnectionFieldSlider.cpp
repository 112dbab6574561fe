/*
 * Lets two slider halves connect along their local y axes as long as they are hardly twisted
 * against each other. TestConnection settles direction, collinearity and overlap first and looks
 * at twist only for a pair that would otherwise connect. SnapAlongLine works from an approach
 * instead: it turns the other slider if needed, chooses a position on the grid and within the
 * caps, and then tests the overlap there. In both methods the x axes serve as the measure of
 * twist.
 */
#include "ConnectionFields/ConnectionFieldSlider.h"

#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

#include <cmath>

namespace VARO {

using namespace ConnectionFieldMath;

namespace {

// How far (squared) the other slider's origin, and a point 10 units along it, may lie off this line.
constexpr float CollinearDistanceSquaredConnectionFieldSlider = 0.0025f;

} // namespace

ConnectionFieldSlider::ConnectionFieldSlider(const Matrix3D& transformation, u32 type, float sliderLength,
                                             bool isStartCapped, bool isEndCapped)
    : ConnectionFieldLineHelper(Kind, type, transformation, sliderLength, isStartCapped, isEndCapped)
{
}

RefPointer<ConnectionFieldSlider> ConnectionFieldSlider::Create(const Matrix3D& transformation, u32 type,
                                                                float sliderLength, bool isStartCapped,
                                                                bool isEndCapped)
{
    return RefPointer<ConnectionFieldSlider>(new ConnectionFieldSlider(transformation, type, sliderLength, isStartCapped, isEndCapped));
}

// The xor is 1 only for types 2k and 2k + 1: 6 ^ 7 is 1, but 7 ^ 8 is 15.
bool ConnectionFieldSlider::CanConnectType(const ConnectionField* other) const
{
    return IsSameKind(other) && (GetType() ^ other->GetType()) == 1;
}

bool ConnectionFieldSlider::CanConnectAt(u32, const ConnectionField* other, u32) const
{
    return CanConnectType(other);
}

RefPointer<ConnectionField> ConnectionFieldSlider::Clone() const
{
    return RefPointer<ConnectionField>(new ConnectionFieldSlider(*this));
}

void ConnectionFieldSlider::GetJointFrame(bool, const ConnectionField*, const ConnectionIndices&, Vector3&,
                                          Vector3&, Vector3&) const
{
}

// Stays in step with IsRigidWith, which also gives one answer for every partner and match.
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
    const ConnectionFieldSlider* other = As<ConnectionFieldSlider>(otherField);
    if (!other || !CanConnectType(other))
        return ConnectionResult::None;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    const bool same = axisA.IsEqual(axisB, AxisTolerance);
    if (!same && !axisA.IsEqual(-axisB, AxisTolerance))
        return ConnectionResult::None;
    const Vector3 originA = GetOrigin(transformation);
    const Vector3 originB = GetOrigin(otherTransformation);
    // The limit is squared, so both points must lie within 0.05 of the line. The far point
    // magnifies a slight tilt: 0.01 radians moves it by about 0.1, and 0.1 squared is 0.01, well
    // over 0.0025.
    if (!IsPointNearLine(originA, axisA, originB, CollinearDistanceSquaredConnectionFieldSlider) ||
        !IsPointNearLine(originA, axisA, originB + axisB * 10.0f,
                         CollinearDistanceSquaredConnectionFieldSlider))
        return ConnectionResult::None;
    const u32 result =
        ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, originB, axisB,
                                             other->GetSegment(), ConnectionResult::Rigid)
            .result;
    // None and Blocked go back unchanged, so a twisted pair that does not interact is not reported
    // as blocked.
    if (!ConnectionResult::IsConnected(result))
        return result;
    // The cosine must be above 0.99, which allows about 8 degrees between the x axes. Opposed
    // sliders can pass too, as a half turn about x leaves x where it was.
    const bool twisted =
        std::fabs(Dot(GetAxisX(transformation), GetAxisX(otherTransformation)) - 1.0f) >= 0.01f;
    return twisted ? ConnectionResult::Blocked : ConnectionResult::Free;
}

u32 ConnectionFieldSlider::SnapAlongLine(const Matrix3D& transformation,
                                         const ConnectionFieldLineHelper& other,
                                         const Matrix3D& otherTransformation, const Approach& approach,
                                         Matrix3D& snappedTransformation) const
{
    Matrix3D snapped = otherTransformation;
    // The turn is about x, so y reverses while the axis that measures twist stays put.
    if (!approach.parallel)
    {
        Matrix3D halfTurn;
        halfTurn.SetRotationX(ConnectionFieldGeometry::Pi);
        snapped = otherTransformation * halfTurn;
    }
    // Refuses more than 45 degrees of twist, and leaves snappedTransformation untouched when it
    // does.
    if (Dot(GetAxisX(transformation), GetAxisX(snapped)) < ConnectionFieldGeometry::Cos45)
        return ConnectionResult::None;

    // Rounding comes before the caps are applied, since rounding afterwards could push the slider
    // back past a cap. If ClampToCaps reports failure, there is no snap and nothing is written.
    float position = ConnectionFieldAxle::RoundToStep(approach.offset, ConnectionFieldAxle::PositionStep);
    if (!ConnectionFieldAxle::ClampToCaps(position, approach.parallel, GetSegment(), other.GetSegment()))
        return ConnectionResult::None;

    const Vector3 originA = GetOrigin(transformation);
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 snappedOrigin = originA + axisA * position;
    snapped.SetTranslation(snappedOrigin);
    snappedTransformation = snapped;
    const Vector3 snappedAxis = GetAxisY(snapped);
    // Taken from the finished placement and not from approach.parallel, because an opposed slider
    // has been turned round by now.
    const bool same = Dot(axisA, snappedAxis) > 0.0f;
    return ConnectionFieldAxle::TestLineOverlap(GetSegment(), same, originA, axisA, snappedOrigin,
                                                snappedAxis, other.GetSegment(), ConnectionResult::Rigid)
        .result;
}

} // namespace VARO
