/*
 * Joins two fields at a point so that they turn about a shared y axis, optionally within limits.
 * TestConnection decides whether the y axes agree or oppose and reports that in match.flipped;
 * OnConnected stores it on the odd half, GetJointFrame reads it to line up the joint axes, and
 * OnDisconnected clears it. The turn is measured from the even half to the odd one, and the even
 * half's limits apply whichever half is asked. SnapOnto aligns the axes first, then has
 * TurnIntoLimits correct the turn, and sets the origin last.
 */
#include "ConnectionFields/ConnectionFieldHinge.h"

#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;
using ConnectionFieldGeometry::AngleFromCosine;
using ConnectionFieldGeometry::Cos45;
using ConnectionFieldGeometry::Pi;
using ConnectionFieldGeometry::RotationAbout;

namespace {

// A turn may pass a limit by this much and still connect.
constexpr float LimitTolerance = 0.001f;

} // namespace

ConnectionFieldHinge::ConnectionFieldHinge(const Matrix3D& transformation, u32 type, bool isOriented,
                                           bool withLimits, const Limits& turnLimits,
                                           const Limits& flippedTurnLimits)
    : ConnectionFieldPointHelper(Kind, type, transformation), oriented(isOriented ? 1 : 0),
      hasLimits(withLimits ? 1 : 0), limits(turnLimits), flippedLimits(flippedTurnLimits)
{
}

RefPointer<ConnectionFieldHinge> ConnectionFieldHinge::Create(const Matrix3D& transformation, u32 type,
                                                              bool oriented, bool hasLimits,
                                                              float limitMinimum, float limitMaximum,
                                                              float flippedLimitMinimum,
                                                              float flippedLimitMaximum)
{
    return RefPointer<ConnectionFieldHinge>(new ConnectionFieldHinge(
        transformation, type, oriented, hasLimits, Limits{limitMinimum, limitMaximum},
        Limits{flippedLimitMinimum, flippedLimitMaximum}));
}

ConnectionFieldHinge::Limits ConnectionFieldHinge::GetLimits(bool flippedPair) const
{
    return flippedPair ? flippedLimits : limits;
}

// The dot product gives only the size of the turn, 0 to pi, so the cross product supplies the
// sign. When it points along the even half's y axis the turn is negative: an odd x axis turned a
// quarter turn right-handed about that y axis measures -pi/2. Swapping the halves would reverse
// the sign, so callers sort them by IsEven first.
float ConnectionFieldHinge::MeasureTurn(const Vector3& evenAxisX, const Vector3& oddAxisX,
                                        const Vector3& evenAxisY)
{
    const float angle = AngleFromCosine(Dot(evenAxisX, oddAxisX));
    Vector3 turnAxis = Cross(evenAxisX, oddAxisX);
    turnAxis.Normalize();
    return turnAxis.IsEqual(evenAxisY, AxisTolerance) ? -angle : angle;
}

void ConnectionFieldHinge::OnConnected(ConnectionFieldPointHelper* partner, const ConnectionIndices& match,
                                       Attributes& attributes)
{
    ConnectionFieldHinge* otherHinge = As<ConnectionFieldHinge>(partner);
    if (otherHinge)
    {
        // The limits are the even half's. Seen from the odd half the turn runs the other
        // way, so its range is mirrored.
        if (IsEven())
        {
            // The flag goes on the odd half whichever half runs this, so that GetJointFrame
            // reverses exactly one of the two axes.
            otherHinge->flipped = match.flipped ? 1 : 0;
            const Limits range = GetLimits(match.flipped != 0);
            attributes.hasAngularLimits = hasLimits;
            attributes.angularMinimum.x = range.minimum;
            attributes.angularMaximum.x = range.maximum;
        }
        else
        {
            flipped = match.flipped ? 1 : 0;
            const Limits range = otherHinge->GetLimits(match.flipped != 0);
            attributes.hasAngularLimits = otherHinge->hasLimits;
            // A range of 0 to 2 on the even half becomes -2 to 0 here; negating without swapping
            // the ends would put the minimum above the maximum.
            attributes.angularMinimum.x = -range.maximum;
            attributes.angularMaximum.x = -range.minimum;
        }
    }
    // These calls read the flag stored above, so they must come after it. Without a partner hinge
    // the second one leaves the B side as it was.
    GetJointFrame(true, otherHinge, match, attributes.axisA, attributes.secondaryAxisA, attributes.pointA);
    GetJointFrame(false, otherHinge, match, attributes.axisB, attributes.secondaryAxisB, attributes.pointB);
}

void ConnectionFieldHinge::OnDisconnected(ConnectionFieldPointHelper* partner)
{
    // Clearing both halves spares working out which one is odd and held the flag. A flag left
    // behind would reverse the axis in later calls of GetJointFrame.
    flipped = 0;
    if (ConnectionFieldHinge* otherHinge = As<ConnectionFieldHinge>(partner))
        otherHinge->flipped = 0;
}

RefPointer<ConnectionField> ConnectionFieldHinge::Clone() const
{
    return RefPointer<ConnectionField>(new ConnectionFieldHinge(*this));
}

u32 ConnectionFieldHinge::PickRay(const Matrix3D&, const Vector3&, const Vector3&, float, float&, u32&,
                                  Matrix3D&) const
{
    return 0;
}

void ConnectionFieldHinge::GetJointFrame(bool ofThis, const ConnectionField* other, const ConnectionIndices&,
                                         Vector3& axis, Vector3& secondaryAxis, Vector3& point) const
{
    const ConnectionFieldHinge* field = ofThis ? this : As<ConnectionFieldHinge>(other);
    if (!field)
        return;
    const Matrix3D& frame = field->GetTransformation();
    // An unflipped half gives its -y axis. In a flipped pair the two y axes oppose each other and
    // the odd half gives +y instead, so both halves hand the joint the same direction.
    axis = Vector3(0.0f, field->flipped ? 1.0f : -1.0f, 0.0f).GetRotated(frame);
    secondaryAxis = Vector3(-1.0f, 0.0f, 0.0f).GetRotated(frame);
    point = GetOrigin(frame);
}

u32 ConnectionFieldHinge::GetConnectionFlags(const ConnectionField*, const ConnectionIndices&) const
{
    return ConnectionResult::Free;
}

bool ConnectionFieldHinge::IsRigidWith(const ConnectionField*, const ConnectionIndices&) const
{
    return false;
}

u32 ConnectionFieldHinge::ClassifyConnection(u32, u32, const u32*) const
{
    return 0;
}

u32 ConnectionFieldHinge::TestConnection(const Matrix3D& transformation, const ConnectionField* otherField,
                                         const Matrix3D& otherTransformation, ConnectionIndices& match) const
{
    const ConnectionFieldHinge* other = As<ConnectionFieldHinge>(otherField);
    if (!other)
        return ConnectionResult::None;
    if (!(DistanceSquared(GetOrigin(transformation), GetOrigin(otherTransformation)) <
          CoincidentDistanceSquared))
        return ConnectionResult::None;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    const bool same = axisA.IsEqual(axisB, AxisTolerance);
    // Opposed y axes are a valid way to sit together unless this hinge is oriented, in which case
    // they must point the same way.
    if (!same && (oriented || !axisA.IsEqual(-axisB, AxisTolerance)))
        return ConnectionResult::None;
    // Coming after the origin and axis checks, this reports Blocked only for hinges that really
    // occupy the same place and line; any others have already left with None.
    if ((GetType() ^ other->GetType()) != 1)
        return ConnectionResult::Blocked;

    if (hasLimits || other->hasLimits)
    {
        const Vector3 xA = GetAxisX(transformation);
        const Vector3 xB = GetAxisX(otherTransformation);
        if (!xA.IsEqual(xB, GeometryTolerance))
        {
            const bool thisIsEven = IsEven();
            const ConnectionFieldHinge& even = thisIsEven ? *this : *other;
            const float turn =
                MeasureTurn(thisIsEven ? xA : xB, thisIsEven ? xB : xA, thisIsEven ? axisA : axisB);
            const Limits range = even.GetLimits(!same);
            // With a maximum of 1.0, a turn of 1.0005 still connects and 1.002 is blocked. The
            // margin matters because TurnIntoLimits leaves a partner right on a limit, where
            // rounding can carry the measured turn slightly past it.
            if (turn < range.minimum - LimitTolerance || turn > range.maximum + LimitTolerance)
                return ConnectionResult::Blocked;
        }
    }
    // Written only on success; OnConnected relies on it to pick the range and to set the flag on
    // the odd half.
    match.flipped = same ? 0 : 1;
    return ConnectionResult::Free;
}

// Expects snapped to have its y axis already along or against this one, since the turn is measured
// about that line. The result keeps that axis and has its turn moved to the nearer limit, or left
// alone when it is within the range.
void ConnectionFieldHinge::TurnIntoLimits(const Matrix3D& transformation, const ConnectionFieldHinge& other,
                                          Matrix3D& snapped) const
{
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 snappedAxis = GetAxisY(snapped);
    const bool same = snappedAxis.IsEqual(axisA, AxisTolerance);
    const bool thisIsEven = IsEven();
    const ConnectionFieldHinge& even = thisIsEven ? *this : other;
    const Vector3 xA = GetAxisX(transformation);
    const Vector3 xSnapped = GetAxisX(snapped);
    const float turn =
        MeasureTurn(thisIsEven ? xA : xSnapped, thisIsEven ? xSnapped : xA, thisIsEven ? axisA : snappedAxis);
    const Limits range = even.GetLimits(!same);
    // This is the change wanted in the measured turn. With a maximum of 1.0 and a turn of 1.25 it
    // is -0.25; if this half is even and the axes agree, the sign change below makes it a turn of
    // 0.25 about the partner's axis, which brings the measure back to 1.0. An even partner needs
    // no sign change, whichever way the axes face.
    float delta = 0.0f;
    if (turn > range.maximum)
        delta = range.maximum - turn;
    else if (turn < range.minimum)
        delta = range.minimum - turn;
    // Turning the odd half about its own axis changes the measured turn the opposite
    // way, unless its axis opposes the even half's.
    if (thisIsEven && same)
        delta = -delta;
    // The rotation runs about the world origin, so the translation of snapped is not meaningful
    // until SnapOnto sets it.
    snapped = RotationAbout(snappedAxis, delta) * snapped;
}

u32 ConnectionFieldHinge::SnapOnto(const Matrix3D& transformation, const ConnectionFieldPointHelper& partner,
                                   const Matrix3D& otherTransformation, const Vector3& reference,
                                   float maxDistanceSquared, float& distanceSquared,
                                   Matrix3D& snappedTransformation) const
{
    const ConnectionFieldHinge* otherHinge = As<ConnectionFieldHinge>(&partner);
    if (!otherHinge || IsFull() || partner.IsFull())
        return ConnectionResult::None;
    const ConnectionFieldHinge& other = *otherHinge;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    const float cosine = Dot(axisA, axisB);
    // Tilts up to 45 degrees from parallel are accepted, and from opposed too unless this hinge is
    // oriented. Axes 30 degrees apart pass with a cosine of 0.866, 60 degrees fail with 0.5, and
    // 150 degrees pass only when not oriented.
    if (cosine < Cos45 && (cosine > -Cos45 || oriented))
        return ConnectionResult::None;

    Matrix3D snapped = otherTransformation;
    // Axes this close to parallel or opposed stay as they are, because their cross product is too
    // short to define a turning axis.
    if (cosine > -0.99999f && cosine < 0.99999f)
    {
        const float angle = std::acos(cosine);
        // The partner turns to whichever direction of this axis is nearer, so snapping does not
        // flip it over. At 150 degrees it turns the remaining 30 and ends up opposed; the swapped
        // cross product makes it turn away from this axis instead of towards it.
        if (cosine >= 0.0f)
            snapped = RotationAbout(Cross(axisB, axisA), angle) * otherTransformation;
        else
            snapped = RotationAbout(Cross(axisA, axisB), Pi - angle) * otherTransformation;
    }
    // The limits can only be applied once the axes are aligned, and before the origin is set,
    // since this step may rotate the placement again.
    if (hasLimits || other.hasLimits)
        TurnIntoLimits(transformation, other, snapped);
    const Vector3 origin = GetOrigin(transformation);
    snapped.SetTranslation(origin);

    const float referenceDistanceSquared = DistanceSquared(reference, origin);
    // Up to here the work was done on a local copy, so a refused snap leaves the caller's distance
    // and placement unchanged.
    if (!(referenceDistanceSquared < maxDistanceSquared))
        return ConnectionResult::None;
    distanceSquared = referenceDistanceSquared;
    snappedTransformation = snapped;
    return ConnectionResult::Rigid | ConnectionResult::Free;
}

} // namespace VARO
