/*
 * Keeps the connection counts of segment-shaped fields, offers their nearest point to a picker,
 * and works out how two of them could snap together. Both snap searches follow one path: AsPartner
 * checks the other field, an approach function reduces the pair to a direction, an offset and a
 * squared distance, and the derived kind's SnapAlongLine turns that into a placement. The approach
 * functions are static and work from their arguments alone; the counts are the only state changed
 * after construction, by Connect and Disconnect on both fields.
 */
#include "ConnectionFields/ConnectionFieldLineHelper.h"

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Plane.h"
#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

namespace VARO {

using namespace ConnectionFieldMath;
using ConnectionFieldGeometry::Cos45;

namespace {

constexpr float DefaultInViewToleranceSquared = 0.159992f;

} // namespace

ConnectionFieldLineHelper::ConnectionFieldLineHelper(u32 kind, u32 type, const Matrix3D& transformation,
                                                     float lineLength, bool isStartCapped, bool isEndCapped)
    : ConnectionField(kind, type, transformation), length(lineLength), startCapped(isStartCapped ? 1 : 0),
      endCapped(isEndCapped ? 1 : 0)
{
}

const ConnectionFieldLineHelper* ConnectionFieldLineHelper::AsPartner(const ConnectionField* other) const
{
    // The kind numbers are compared first, then the cast confirms the class, so null covers a
    // different kind as well as a field that is no line.
    return IsSameKind(other) ? dynamic_cast<const ConnectionFieldLineHelper*>(other) : nullptr;
}

ConnectionFieldLineHelper* ConnectionFieldLineHelper::AsPartner(ConnectionField* other) const
{
    return IsSameKind(other) ? dynamic_cast<ConnectionFieldLineHelper*>(other) : nullptr;
}

ConnectionFieldLineHelper::Segment ConnectionFieldLineHelper::GetSegment() const
{
    Segment segment;
    segment.type = GetType();
    segment.length = length;
    segment.startCapped = startCapped != 0;
    segment.endCapped = endCapped != 0;
    return segment;
}

void ConnectionFieldLineHelper::Connect(ConnectionField* other, const ConnectionIndices& match,
                                        Attributes& attributes)
{
    // This field's count rises even when other is no partner; only the second step is skipped
    // then. Both counts are final before the observers are told, so one that reads them sees the
    // new connection included.
    ++connectionCount;
    if (ConnectionFieldLineHelper* partner = AsPartner(other))
        ++partner->connectionCount;
    NotifyConnect(this, other, match, attributes);
}

void ConnectionFieldLineHelper::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    // The counts are unsigned, so stepping down from 0 would wrap to 4294967295; at 0 they stay
    // put, and the observers are told all the same.
    if (connectionCount > 0)
        --connectionCount;
    ConnectionFieldLineHelper* partner = AsPartner(other);
    if (partner && partner->connectionCount > 0)
        --partner->connectionCount;
    NotifyDisconnect(this, other, match);
}

u32 ConnectionFieldLineHelper::PickRay(const Matrix3D&, const Vector3&, const Vector3&, float, float&, u32&,
                                       Matrix3D&) const
{
    // The output arguments keep whatever the caller put in them.
    return 0;
}

void ConnectionFieldLineHelper::PickNearPoint(const Matrix3D& transformation, const Vector3& point,
                                              float maxDistanceSquared, PickerAccumulator& accumulator) const
{
    OfferNearestLinePoint(transformation, length, point, maxDistanceSquared, accumulator);
}

void ConnectionFieldLineHelper::OfferNearestLinePoint(const Matrix3D& transformation, float lineLength,
                                                      const Vector3& point, float maxDistanceSquared,
                                                      PickerAccumulator& accumulator) const
{
    const Vector3 start = GetOrigin(transformation);
    const Vector3 end = Vector3(0.0f, lineLength, 0.0f) * transformation;
    const Vector3 nearest = ClosestPointOnSegment(start, end, point);
    const float distanceSquared = DistanceSquared(point, nearest);
    // A point exactly at the limit is still offered, unlike in the snap searches, where the
    // distance must be strictly smaller.
    if (distanceSquared > maxDistanceSquared)
        return;
    // Like every picked feature, the point is given relative to its field: along its y axis.
    const float along = Dot(nearest - start, GetAxisY(transformation));
    // The frame is a shift without a turn: with a unit y axis, a nearest point 4 units from the
    // start gives (0, 4, 0), wherever the field stands in the world.
    Matrix3D frame;
    frame.SetTranslationMatrix(Vector3(0.0f, along, 0.0f));
    accumulator.Offer(GetKind(), this, 0, frame, GetType(), distanceSquared);
}

Vector3 ConnectionFieldLineHelper::GetLineAxis(const Matrix3D& transformation) const
{
    // Both snap searches ask this of the two fields, so an override changes how they snap;
    // OfferNearestLinePoint reads the y axis directly and does not follow it.
    return GetAxisY(transformation);
}

float ConnectionFieldLineHelper::GetInViewToleranceSquared() const
{
    return DefaultInViewToleranceSquared;
}

u32 ConnectionFieldLineHelper::FindSnap(const Matrix3D& transformation, const ConnectionField* other,
                                        const Matrix3D& otherTransformation, float maxDistanceSquared,
                                        float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldLineHelper* partner = AsPartner(other);
    if (!partner || IsFull() || partner->IsFull())
        return ConnectionResult::None;
    Approach approach;
    if (!FindApproach(GetOrigin(transformation), GetLineAxis(transformation), length,
                      GetOrigin(otherTransformation), partner->GetLineAxis(otherTransformation),
                      partner->length, maxDistanceSquared, approach))
        return ConnectionResult::None;
    // Written before the placement is tried, so a changed distance alone does not mean a snap was
    // found; the returned result decides.
    distanceSquared = approach.distanceSquared;
    return SnapAlongLine(transformation, *partner, otherTransformation, approach, snappedTransformation);
}

u32 ConnectionFieldLineHelper::FindSnapInView(const Matrix3D& transformation, const ConnectionField* other,
                                              const Matrix3D& otherTransformation, const Vector3& eyePoint,
                                              const Vector3& viewDirection, float maxDistanceSquared,
                                              float& distanceSquared, Matrix3D& snappedTransformation) const
{
    const ConnectionFieldLineHelper* partner = AsPartner(other);
    if (!partner || IsFull() || partner->IsFull())
        return ConnectionResult::None;
    Approach approach;
    if (!FindApproachInView(GetOrigin(transformation), GetLineAxis(transformation), length,
                            GetOrigin(otherTransformation), partner->GetLineAxis(otherTransformation),
                            partner->length, eyePoint, viewDirection, maxDistanceSquared,
                            GetInViewToleranceSquared(), approach))
        return ConnectionResult::None;
    // Measured from the eye to this field's line, not between the two lines as in FindSnap, so
    // distances from the two searches cannot be ranked against each other.
    distanceSquared = approach.distanceSquared;
    return SnapAlongLine(transformation, *partner, otherTransformation, approach, snappedTransformation);
}

bool ConnectionFieldLineHelper::FindApproach(const Vector3& originA, const Vector3& axisA, float lengthA,
                                             const Vector3& originB, const Vector3& axisB, float lengthB,
                                             float maxDistanceSquared, Approach& approach)
{
    // With unit axes this is the cosine of the angle between them: 30 degrees gives about 0.87 and
    // counts as parallel, 150 gives about -0.87 and counts as opposed, 60 gives 0.5 and is
    // refused.
    const float cosine = Dot(axisA, axisB);
    const bool parallel = cosine > Cos45;
    if (!parallel && cosine > -Cos45)
        return false;
    float s = 0.0f;
    float t = 0.0f;
    ClosestParametersOnRays(originA, axisA, lengthA, originB, axisB, lengthB, s, t);
    const float distanceSquared = DistanceSquared(originA + axisA * s, originB + axisB * t);
    // The negated less-than also refuses a NaN distance.
    if (!(distanceSquared < maxDistanceSquared))
        return false;
    approach.parallel = parallel;
    // The offset is where b's origin falls along a's axis. With the nearest points at s = 5 and t
    // = 2, b starts 2 before that spot when parallel, at 3, and 2 beyond it when opposed, at 7.
    approach.offset = parallel ? s - t : s + t;
    approach.distanceSquared = distanceSquared;
    return true;
}

bool ConnectionFieldLineHelper::FindApproachInView(const Vector3& originA, const Vector3& axisA,
                                                   float lengthA, const Vector3& originB,
                                                   const Vector3& axisB, float lengthB, const Vector3& eye,
                                                   const Vector3& viewDirection, float maxDistanceSquared,
                                                   float projectedToleranceSquared, Approach& approach)
{
    const float cosine = Dot(axisA, axisB);
    const bool parallel = cosine > Cos45;
    if (!parallel && cosine > -Cos45)
        return false;
    // A zero direction has no unit form, and the view plane below needs one as its normal.
    if (viewDirection.IsNearZero())
        return false;
    Vector3 normal = viewDirection;
    normal.Normalize();

    // Project along the lines of sight onto the plane through a's origin across the view.
    const Plane viewPlane(normal, originA);
    const auto project = [&](const Vector3& point, Vector3& projected) {
        return LinePlaneIntersect(eye, point - eye, viewPlane, projected);
    };
    // originA lies on the plane already, so only the other three end points need projecting.
    Vector3 endA;
    Vector3 startB;
    Vector3 endB;
    // A sight line parallel to the plane has no hit, and one such point drops the whole approach.
    if (!project(originA + axisA * lengthA, endA) || !project(originB, startB) ||
        !project(originB + axisB * lengthB, endB))
        return false;

    float s = 0.0f;
    float t = 0.0f;
    Vector3 directionA;
    Vector3 directionB;
    Vector3 between;
    // Here s and t are fractions of the projected segments, not distances as in FindApproach.
    ClosestParametersOnSegments(originA, endA, startB, endB, s, t, directionA, directionB, between);
    const Vector3 nearestA = originA + directionA * s;
    const Vector3 nearestB = startB + directionB * t;
    if (!(DistanceSquared(nearestA, nearestB) < projectedToleranceSquared))
        return false;

    // The fraction found on the projection is applied to the real segment: s = 0.5 with lengthA =
    // 10 gives position 5.
    const float position = s * lengthA;
    const float distanceSquared = DistanceSquared(originA + axisA * position, eye);
    if (!(distanceSquared < maxDistanceSquared))
        return false;
    approach.parallel = parallel;
    // Same rule as in FindApproach once t is scaled to a distance: position 5, t = 0.25 and
    // lengthB = 8 give 3 when parallel and 7 when opposed.
    approach.offset = parallel ? position - t * lengthB : position + t * lengthB;
    approach.distanceSquared = distanceSquared;
    return true;
}

} // namespace VARO
