/*
 * Decides whether two axle fields on one line connect, and where one has to move so that they
 * would. TestConnection settles direction and collinearity, then CheckPlacement looks up the type
 * pair, measures the offset along the line and applies caps, grabbing and the rules of particular
 * types. SnapAlongLine turns and shifts the other field, taking the position from
 * FindSnapPosition, and puts the outcome through the same CheckPlacement. Offsets run between
 * field origins along an axis, with a flag telling whether the axes agree or oppose. Connect and
 * Disconnect maintain the list of filling pins that GetPatchVisibility reads.
 */
#include "ConnectionFields/ConnectionFieldAxle.h"

#include "Base/Geometry/Intersection.h"
#include "Base/Geometry/Plane.h"
#include "ConnectionFields/ConnectionFieldGeometry.h"
#include "ConnectionFields/ConnectionFieldMath.h"

#include <algorithm>
#include <cmath>

namespace VARO {

using namespace ConnectionFieldMath;
using ConnectionFieldGeometry::AngleFromCosine;
using ConnectionFieldGeometry::Cos45;
using ConnectionFieldGeometry::Pi;
using ConnectionFieldGeometry::RotationAbout;

namespace {

// Row = type of the first field, column = type of the second. A constant, so it holds its
// values before anyone initialises anything and no thread can race another writing it.
constexpr u32 CompatibilityRows[ConnectionFieldAxle::TypeCount][ConnectionFieldAxle::TypeCount] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 0
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, // 1
    {0, 0, 0, 4, 1, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 4, 0, 0}, // 2
    {0, 1, 4, 1, 1, 1, 0, 1, 4, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1}, // 3
    {0, 0, 1, 1, 0, 2, 0, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 4}, // 4
    {0, 1, 4, 1, 2, 1, 1, 1, 4, 1, 0, 1, 4, 1, 1, 1, 0, 1, 0, 1, 0, 1}, // 5
    {0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4}, // 6
    {0, 1, 0, 1, 4, 1, 4, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1}, // 7
    {0, 0, 0, 4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 0, 0}, // 8
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, // 9
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 10
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, // 11
    {0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}, // 12
    {0, 1, 4, 1, 1, 1, 1, 1, 4, 1, 0, 1, 4, 1, 1, 1, 0, 1, 0, 1, 0, 1}, // 13
    {0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 1, 0, 1}, // 14
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 4, 1, 0, 1, 0, 0, 0, 0}, // 15
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 16
    {0, 1, 4, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}, // 17
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 18
    {0, 1, 4, 1, 1, 1, 0, 0, 4, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}, // 19
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, // 20
    {0, 1, 0, 1, 4, 1, 4, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1}, // 21
};

// Lengths along a line and the overlap at its ends are judged to this tolerance.
constexpr float LineTolerance = 0.005f;
// How far (squared) an axle's origin and a point 10 units along it may lie off the other's line.
constexpr float CollinearDistanceSquared = 0.0025f;
// The farthest a snap may move a field to respect a capped end.
constexpr float MaxCapCorrection = 0.4f;
constexpr float PickRadiusSquared = 0.0576f;

constexpr u32 SmoothType = AxleFieldType::Smooth;
constexpr u32 FlushPinType = AxleFieldType::FlushPin;

bool IsTypePair(u32 typeA, u32 typeB, u32 first, u32 second)
{
    return (typeA == first && typeB == second) || (typeA == second && typeB == first);
}

bool IsSteppedType(u32 type)
{
    return type == AxleFieldType::Stepped || type == AxleFieldType::SteppedAlternate;
}

bool IsQuarterTurnPair(u32 typeA, u32 typeB)
{
    return IsTypePair(typeA, typeB, AxleFieldType::Axle, AxleFieldType::AxleHole);
}

// Accepts cosines near 0, 1 and -1. The tolerance applies to the cosine, so it is wider in angle
// near 0 and 180 degrees than near 90: 0.01 allows about 8 degrees there but only about 0.6 around
// 90.
bool IsQuarterTurn(float cosine, float tolerance)
{
    return std::fabs(cosine) < tolerance || std::fabs(cosine - 1.0f) < tolerance ||
           std::fabs(cosine + 1.0f) < tolerance;
}

bool AreLengthsEqual(float a, float b)
{
    return std::fabs(a - b) < 0.0001f;
}

// Whether d is a whole number of steps; a zero step allows every position.
bool IsOnStep(float d, float step)
{
    if (step < GeometryTolerance)
        return true;
    // A value just short of a step leaves a remainder close to the whole step, hence the second
    // comparison: with step 1, 1.998 leaves 0.998, which is 0.002 off and passes.
    const float remainder = std::fabs(std::fmod(d, step));
    return remainder < LineTolerance || std::fabs(remainder - step) < LineTolerance;
}

// The first field covers 0 to lengthFirst. The second covers d to d + lengthSecond when the axes
// agree, and d - lengthSecond to d when they oppose. Fields that merely touch do not overlap: with
// lengths 2 and 1 and opposed axes, d has to lie between 0.005 and 2.995.
bool OverlapsAlongFirst(bool same, float d, float lengthFirst, float lengthSecond)
{
    if (!same)
        return d > LineTolerance && d + LineTolerance < lengthFirst + lengthSecond;
    if (d >= 0.0f)
        return d < lengthFirst - LineTolerance;
    return lengthSecond + d >= LineTolerance;
}

// Whether either field passes a capped end of the other.
bool PassesCap(const ConnectionFieldAxle::Segment& first, const ConnectionFieldAxle::Segment& second,
               bool same, float d)
{
    const float lf = first.length;
    const float ls = second.length;
    const float e = LineTolerance;
    if (first.startCapped && (same ? d < -e : d < ls - e))
        return true;
    if (first.endCapped && (same ? d + ls > lf + e : d > lf + e))
        return true;
    // The second field's caps restrict the first in turn. With agreeing axes, a positive d leaves
    // part of the first field in front of the second's start; with opposed axes, the first passes
    // that start by reaching beyond d.
    if (second.startCapped && (same ? d > e : d < lf - e))
        return true;
    if (second.endCapped && (same ? d + ls < lf - e : d > ls + e))
        return true;
    return false;
}

// A stepped field (3 or 19) on a smooth axle must end flush or lie wholly within it at
// one of the axle's steps.
u32 CheckSteppedOnSmooth(bool same, float d, float lf, float ls, float stepOfSecond, u32 result)
{
    const float e = LineTolerance;
    if (AreLengthsEqual(lf, ls))
        return std::fabs(same ? d : d - lf) < e ? result : ConnectionResult::Blocked;
    if (lf <= ls || !IsOnStep(d, stepOfSecond))
        return ConnectionResult::Blocked;
    // The second field has to lie inside the longer first one. With lengths 3 and 1, d may run
    // from 0 to 2 for agreeing axes and from 1 to 3 for opposed ones, where the second's body
    // reaches back from d.
    if (same)
        return (d < -e || d - (lf - ls) > e) ? ConnectionResult::Blocked : result;
    return (d - ls < -e || d - lf > e) ? ConnectionResult::Blocked : result;
}

// A stepped field on anything else keeps one step clear of its ends.
u32 CheckSteppedOnOther(bool same, float d, float lf, float ls, float stepOfSecond, u32 result)
{
    const float e = LineTolerance;
    const float s = ConnectionFieldAxle::PositionStep;
    if (AreLengthsEqual(lf, ls))
        return std::fabs(same ? d - s : d - (lf + s)) < e ? result : ConnectionResult::Blocked;
    if (lf <= ls || !IsOnStep(d, stepOfSecond))
        return ConnectionResult::Blocked;
    // The range for a smooth axle, drawn in by one PositionStep at both ends. When the lengths
    // differ by clearly less than two steps the range is empty and every offset is blocked.
    if (same)
        return (d - s < -e || d - (lf - ls - s) > e) ? ConnectionResult::Blocked : result;
    return (d - (ls + s) < -e || d - (lf - s) > e) ? ConnectionResult::Blocked : result;
}

// The flush pin connects only with its end flush against the smooth axle's end.
u32 CheckFlushPin(bool same, float d, float smoothLength)
{
    const float distance = std::fabs(d);
    if (same)
    {
        if (distance < 0.001f)
            return ConnectionResult::Free;
        // With a smooth length of 1, an offset of 0.5 is blocked while 0.95 gives None, because it
        // lies within 0.081 of the far end.
        return distance < smoothLength - 0.081f ? ConnectionResult::Blocked : ConnectionResult::None;
    }
    if (distance < smoothLength + 0.001f && distance > smoothLength - 0.001f)
        return ConnectionResult::Free;
    if (distance < smoothLength + 0.001f && distance > 0.081f)
        return ConnectionResult::Blocked;
    return ConnectionResult::None;
}

// Moves position up to minimum when below it; false when that is farther than a cap may correct.
bool RaiseTo(float& position, float minimum)
{
    if (position >= minimum)
        return true;
    if (minimum - position > MaxCapCorrection)
        return false;
    position = minimum;
    return true;
}

// The mirror of RaiseTo. A refused position stays untouched: with maximum 2, 2.3 becomes 2 while
// 2.5 is refused.
bool LowerTo(float& position, float maximum)
{
    if (position <= maximum)
        return true;
    if (position - maximum > MaxCapCorrection)
        return false;
    position = maximum;
    return true;
}

} // namespace

// A smooth axle takes its own length as its step, so a smooth field of length 1 fits a stepped one
// of length 3 at offsets 0, 1 and 2 when the axes agree.
ConnectionFieldAxle::ConnectionFieldAxle(const Matrix3D& transformation, u32 type, float lineLength,
                                         bool isStartCapped, bool isEndCapped, bool isGrabbing,
                                         bool requiresGrabbing)
    : ConnectionFieldLineHelper(Kind, type, transformation, lineLength, isStartCapped, isEndCapped),
      step(type == SmoothType ? lineLength : PositionStep), grabbing(isGrabbing ? 1 : 0),
      requireGrabbing(requiresGrabbing ? 1 : 0)
{
}

RefPointer<ConnectionFieldAxle> ConnectionFieldAxle::Create(const Matrix3D& transformation, u32 type,
                                                            float lineLength, bool isStartCapped,
                                                            bool isEndCapped, bool isGrabbing,
                                                            bool requiresGrabbing)
{
    // Types from TypeCount on have no row in the table, so no field is made and callers have to
    // handle null.
    if (type >= TypeCount)
        return nullptr;
    return RefPointer<ConnectionFieldAxle>(new ConnectionFieldAxle(
        transformation, type, lineLength, isStartCapped, isEndCapped, isGrabbing, requiresGrabbing));
}

void ConnectionFieldAxle::InitializeCompatibilityTable()
{
    // The table is a constant: there is nothing left to write.
}

u32 ConnectionFieldAxle::GetCompatibility(u32 typeA, u32 typeB)
{
    if (typeA >= TypeCount || typeB >= TypeCount)
        return ConnectionResult::None;
    return CompatibilityRows[typeA][typeB];
}

bool ConnectionFieldAxle::SnapValue(float& value, float target, bool toZero)
{
    const float snapTo = toZero ? 0.0f : target;
    if (value > snapTo - MaxCapCorrection && value < snapTo + MaxCapCorrection)
    {
        value = snapTo;
        return true;
    }
    return false;
}

ConnectionFieldAxle::Overlap
ConnectionFieldAxle::TestLineOverlap(const Segment& a, bool same, const Vector3& originA,
                                     const Vector3& axisA, const Vector3& originB, const Vector3& axisB,
                                     const Segment& b, u32 value)
{
    Overlap overlap;
    // The odd-typed field becomes the first one, the reference for d. If both types are odd a is
    // taken, if both are even b.
    overlap.firstIsA = (a.type & 1) != 0;
    if (value == ConnectionResult::None)
        return overlap;
    overlap.d = overlap.firstIsA ? Dot(originB - originA, axisA) : Dot(originA - originB, axisB);
    const Segment& first = overlap.firstIsA ? a : b;
    const Segment& second = overlap.firstIsA ? b : a;
    // A blocked type pair is reported as Blocked only where the fields overlap; when they lie
    // apart, the result keeps its initial value, as for an incompatible pair.
    if (!OverlapsAlongFirst(same, overlap.d, first.length, second.length))
        return overlap;
    if (value == ConnectionResult::Blocked || PassesCap(first, second, same, overlap.d))
        overlap.result = ConnectionResult::Blocked;
    else
        overlap.result = value;
    return overlap;
}

float ConnectionFieldAxle::RoundToStep(float value, float step)
{
    const float remainder = std::fmod(value, step);
    float rounded = value - remainder;
    if (remainder >= 0.5f * step)
        rounded += step;
    else if (remainder <= -0.5f * step)
        rounded -= step;
    return rounded;
}

// position is b's origin along a's axis, and b's body extends forward from there when parallel,
// otherwise back. With lengths 3 and 1 and both ends of a capped, position is held to 0 to 2, or 1
// to 3 when opposed. The corrections run in sequence, so a later cap can move position past an
// earlier bound; the CheckPlacement that closes SnapAlongLine still tests every cap.
bool ConnectionFieldAxle::ClampToCaps(float& position, bool parallel, const Segment& a, const Segment& b)
{
    const float la = a.length;
    const float lb = b.length;
    if (a.startCapped && !(parallel ? RaiseTo(position, 0.0f) : RaiseTo(position, lb)))
        return false;
    if (a.endCapped && !(parallel ? LowerTo(position, la - lb) : LowerTo(position, la)))
        return false;
    // b's caps bound a: with agreeing axes a may not begin before b's start, so position is at
    // most 0; with opposed axes b's start faces a's end, so position is at least la.
    if (b.startCapped && !(parallel ? LowerTo(position, 0.0f) : RaiseTo(position, la)))
        return false;
    if (b.endCapped && !(parallel ? RaiseTo(position, la - lb) : LowerTo(position, lb)))
        return false;
    return true;
}

bool ConnectionFieldAxle::CanConnectType(const ConnectionField* other) const
{
    return IsSameKind(other) && ConnectionResult::IsConnected(GetCompatibility(GetType(), other->GetType()));
}

bool ConnectionFieldAxle::CanConnectAt(u32, const ConnectionField* other, u32) const
{
    if (CanConnectType(other))
        return true;
    // An odd type has to be compatible by the table. An even type also passes against its own
    // type, although the table holds 0 for those pairs.
    if (GetType() & 1)
        return false;
    return IsSameKind(other) && GetType() == other->GetType();
}

u32 ConnectionFieldAxle::TestAlongLine(const Matrix3D& transformation, const ConnectionField* otherField,
                                       const Matrix3D& otherTransformation, const Vector3& direction,
                                       const Vector3& reference, const Vector3& linePoint, float& angle) const
{
    if (!CanConnectType(otherField) || direction.IsNearZero())
        return ConnectionResult::None;
    Vector3 unitDirection = direction;
    unitDirection.Normalize();
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    const auto isAlongDirection = [&](const Vector3& axis) {
        return std::fabs(std::fabs(Dot(axis, unitDirection)) - 1.0f) < 0.001f;
    };
    // angle is written only on the last path, so a Free result from here leaves it as the caller
    // set it.
    if (!isAlongDirection(axisA) || !isAlongDirection(axisB))
        return ConnectionResult::Free;

    const Vector3 originA = GetOrigin(transformation);
    const Vector3 originB = GetOrigin(otherTransformation);
    const float offLineA = LinePointDistance(linePoint, unitDirection, originA);
    const float offLineB = LinePointDistance(linePoint, unitDirection, originB);
    if (std::fabs(offLineA - offLineB) >= 0.0001f)
        return ConnectionResult::None;
    if (Distance(originA, originB) + 0.0001f > 1.0f)
        return ConnectionResult::None;

    // Rounding can push the product of two unit vectors slightly outside -1 to 1, where an arc
    // cosine has no value.
    float cosine = std::clamp(Dot(reference, GetAxisZ(transformation)), -1.0f, 1.0f);
    if (Dot(unitDirection, axisA) > 0.0f)
        cosine = -cosine;
    angle = AngleFromCosine(cosine);
    return ConnectionResult::Free;
}

RefPointer<ConnectionField> ConnectionFieldAxle::Clone() const
{
    RefPointer<ConnectionFieldAxle> copy(new ConnectionFieldAxle(*this));
    // The copied list names pins joined to the original; the copy has no such connections and must
    // not report itself as filled.
    copy->fillingPins.Clear();
    return RefPointer<ConnectionField>(copy.Get());
}

// Projects both ends of the pin onto the hole's axis and asks whether they span the hole,
// whichever way the pin points. A pin of length 2 that starts at 1.5 and points against the axis
// ends at -0.5 and fills a hole of length 1. Sideways distance is not tested, so the pair must
// already be known to share a line.
bool ConnectionFieldAxle::IsFilledBy(const ConnectionFieldAxle& pin) const
{
    if (GetType() != AxleFieldType::PinHole || pin.GetType() != AxleFieldType::Pin)
        return false;
    const Matrix3D hole = GetWorldTransformation();
    const Matrix3D other = pin.GetWorldTransformation();
    const Vector3 axis = GetAxisY(hole);
    const float start = Dot(GetOrigin(other) - GetOrigin(hole), axis);
    const float end = start + pin.GetLength() * Dot(GetAxisY(other), axis);
    constexpr float tolerance = 0.01f;
    return std::min(start, end) <= tolerance && std::max(start, end) >= GetLength() - tolerance;
}

void ConnectionFieldAxle::Connect(ConnectionField* other, const ConnectionIndices& match,
                                  Attributes& attributes)
{
    // The hole, whichever of the two it is, records the pin before the base call. By the contract
    // of Connect the observers are told last, so one that reads GetPatchVisibility gets the new
    // state.
    if (auto* partner = As<ConnectionFieldAxle>(other))
    {
        if (IsFilledBy(*partner))
            fillingPins.Append(partner);
        else if (partner->IsFilledBy(*this))
            partner->fillingPins.Append(this);
    }
    ConnectionFieldLineHelper::Connect(other, match, attributes);
}

void ConnectionFieldAxle::Disconnect(ConnectionField* other, const ConnectionIndices& match)
{
    if (auto* partner = As<ConnectionFieldAxle>(other))
    {
        // Both lists are cleaned without asking IsFilledBy again, because the fields may have
        // moved since Connect and the answer could differ.
        fillingPins.RemoveUnordered(partner);
        partner->fillingPins.RemoveUnordered(this);
    }
    ConnectionFieldLineHelper::Disconnect(other, match);
}

// Answers 0 while at least one pin fills the field and 2 otherwise; the listed points play no part
// and partial cover is not reported.
int ConnectionFieldAxle::GetPatchVisibility(bool, u32, const void*) const
{
    return fillingPins.IsEmpty() ? 2 : 0;
}

u32 ConnectionFieldAxle::PickRay(const Matrix3D& transformation, const Vector3& rayOrigin,
                                 const Vector3& rayDirection, float maxDistanceSquared,
                                 float& distanceSquared, u32& pointIndex, Matrix3D& localFrame) const
{
    if (rayDirection.IsNearZero())
        return 0;
    Vector3 direction = rayDirection;
    direction.Normalize();
    const Vector3 start = GetOrigin(transformation);
    const Vector3 end = Vector3(0.0f, GetLength(), 0.0f) * transformation;
    if (RaySegmentDistanceSquared(rayOrigin, direction, start, end) > PickRadiusSquared)
        return 0;

    float alongAxle = 0.0f;
    float alongRay = 0.0f;
    Vector3 axleVector;
    Vector3 rayVector;
    Vector3 between;
    if (!LineLineClosestParameters(start, end, rayOrigin, rayOrigin + direction, alongAxle, alongRay,
                                   axleVector, rayVector, between))
        return 0;
    if (alongAxle < -0.00001f || alongAxle > 1.00001f)
        return 0;

    // The hit moves to the nearest step, and the distance is measured to that point, not to where
    // the ray passes. The outputs are written only on a hit.
    const float position = RoundToStep(alongAxle * GetLength(), PositionStep);
    const Vector3 hit = start + Vector3(0.0f, position, 0.0f).GetRotated(transformation);
    const float hitDistanceSquared = DistanceSquared(hit, rayOrigin);
    if (maxDistanceSquared - hitDistanceSquared < -0.0064f)
        return 0;
    distanceSquared = hitDistanceSquared;
    pointIndex = 0;
    localFrame.SetTranslationMatrix(Vector3(0.0f, position, 0.0f));
    return 1;
}

void ConnectionFieldAxle::GetJointFrame(bool ofThis, const ConnectionField* other,
                                        const ConnectionIndices& match, Vector3& axis, Vector3& secondaryAxis,
                                        Vector3& point) const
{
    const ConnectionFieldAxle* field = ofThis ? this : As<ConnectionFieldAxle>(other);
    if (!field)
        return;
    // An odd-typed field of a flipped pair is entered from its far end.
    const bool fromEnd = match.flipped && (field->GetType() & 1);
    const Matrix3D& frame = field->GetTransformation();
    // The axis points out of the end being entered: back from the start, or forward from the far
    // end, where the point moves too. A flipped odd-typed field of length 2 has its point 2 units
    // along its Y axis.
    axis = Vector3(0.0f, fromEnd ? 1.0f : -1.0f, 0.0f).GetRotated(frame);
    secondaryAxis = Vector3(0.0f, 0.0f, 1.0f).GetRotated(frame);
    point = GetOrigin(frame);
    if (fromEnd)
        point += Vector3(0.0f, field->GetLength(), 0.0f).GetRotated(frame);
}

u32 ConnectionFieldAxle::GetConnectionFlags(const ConnectionField* other, const ConnectionIndices&) const
{
    return other ? GetCompatibility(GetType(), other->GetType()) : ConnectionResult::None;
}

bool ConnectionFieldAxle::IsRigidWith(const ConnectionField* other, const ConnectionIndices& match) const
{
    return GetConnectionFlags(other, match) == ConnectionResult::Rigid;
}

u32 ConnectionFieldAxle::ClassifyConnection(u32, u32, const u32*) const
{
    return 2;
}

u32 ConnectionFieldAxle::CheckPlacement(bool same, const Vector3& originA, const Vector3& originB,
                                        const Vector3& axisA, const Vector3& axisB,
                                        const ConnectionFieldAxle& other) const
{
    const Overlap overlap = TestLineOverlap(GetSegment(), same, originA, axisA, originB, axisB,
                                            other.GetSegment(), GetCompatibility(GetType(), other.GetType()));
    if (!ConnectionResult::IsConnected(overlap.result))
        return overlap.result;

    const ConnectionFieldAxle& first = overlap.firstIsA ? *this : other;
    const ConnectionFieldAxle& second = overlap.firstIsA ? other : *this;
    if (first.requireGrabbing && !second.grabbing)
        return ConnectionResult::Blocked;

    const float d = overlap.d;
    // The rules below run only for pairs that overlap and pass the caps. A stepped field keeps the
    // table's result or is blocked, and the step that counts is the second field's.
    if (IsSteppedType(first.GetType()))
    {
        if (second.GetType() == SmoothType)
            return CheckSteppedOnSmooth(same, d, first.GetLength(), second.GetLength(), second.step,
                                        overlap.result);
        return CheckSteppedOnOther(same, d, first.GetLength(), second.GetLength(), second.step,
                                   overlap.result);
    }
    if (IsTypePair(GetType(), other.GetType(), FlushPinType, SmoothType))
    {
        const float smoothLength = GetType() == SmoothType ? GetLength() : other.GetLength();
        return CheckFlushPin(same, d, smoothLength);
    }
    return overlap.result;
}

u32 ConnectionFieldAxle::TestConnection(const Matrix3D& transformation, const ConnectionField* otherField,
                                        const Matrix3D& otherTransformation, ConnectionIndices& match) const
{
    const ConnectionFieldAxle* other = As<ConnectionFieldAxle>(otherField);
    if (!other)
        return ConnectionResult::None;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    const bool same = axisA.IsEqual(axisB, AxisTolerance);
    if (!same && !axisA.IsEqual(-axisB, AxisTolerance))
        return ConnectionResult::None;

    const Vector3 originA = GetOrigin(transformation);
    const Vector3 originB = GetOrigin(otherTransformation);
    // A second point is tested because one alone would accept a line that merely crosses nearby.
    // With the origin exactly on the line, 0.05 of drift over 10 units limits the tilt to about
    // 0.005 radians.
    if (!IsPointNearLine(originA, axisA, originB, CollinearDistanceSquared) ||
        !IsPointNearLine(originA, axisA, originB + axisB * 10.0f, CollinearDistanceSquared))
        return ConnectionResult::None;

    u32 result = CheckPlacement(same, originA, originB, axisA, axisB, *other);
    if (ConnectionResult::IsConnected(result) && IsQuarterTurnPair(GetType(), other->GetType()) &&
        !IsQuarterTurn(Dot(GetAxisZ(transformation), GetAxisZ(otherTransformation)), 0.01f))
        result = ConnectionResult::Blocked;
    // Set only for a Free result, so an opposed pair with another result gets 0. The early returns
    // above leave match untouched.
    match.flipped = (!same && result == ConnectionResult::Free) ? 1 : 0;
    return result;
}

bool ConnectionFieldAxle::FindSnapPosition(const ConnectionFieldAxle& other, const Approach& approach,
                                           float& position) const
{
    const float offset = approach.offset;
    if (IsTypePair(GetType(), other.GetType(), FlushPinType, SmoothType))
    {
        const float target =
            approach.parallel ? 0.0f : (GetType() == SmoothType ? GetLength() : other.GetLength());
        if (!(offset > target - MaxCapCorrection && offset < target + MaxCapCorrection))
            return false;
        position = target;
        return true;
    }
    const bool steppedOnSmooth = (IsSteppedType(GetType()) && other.GetType() == SmoothType) ||
                                 (IsSteppedType(other.GetType()) && GetType() == SmoothType);
    if (steppedOnSmooth)
    {
        const float smoothStep = GetType() == SmoothType ? step : other.step;
        // A smooth axle of nearly zero length has no usable step, so the offset stays as it is.
        // Caps are not applied here; CheckPlacement judges them afterwards.
        position = smoothStep < GeometryTolerance ? offset : RoundToStep(offset, smoothStep);
        return true;
    }
    position = RoundToStep(offset, PositionStep);
    return ClampToCaps(position, approach.parallel, GetSegment(), other.GetSegment());
}

u32 ConnectionFieldAxle::SnapAlongLine(const Matrix3D& transformation,
                                       const ConnectionFieldLineHelper& partner,
                                       const Matrix3D& otherTransformation, const Approach& approach,
                                       Matrix3D& snappedTransformation) const
{
    const ConnectionFieldAxle* otherAxle = As<ConnectionFieldAxle>(&partner);
    if (!otherAxle)
        return ConnectionResult::None;
    const ConnectionFieldAxle& other = *otherAxle;
    const Vector3 axisA = GetAxisY(transformation);
    const Vector3 axisB = GetAxisY(otherTransformation);
    Matrix3D snapped = otherTransformation;
    const Vector3 turnAxis = Cross(axisB, axisA);
    if (!turnAxis.IsNearZero())
    {
        // Turning by the full angle brings the other axis onto this one; taking off Pi brings it
        // onto the opposite direction instead. At 170 degrees apart with an opposed approach, the
        // turn is only -10 degrees.
        float angle = AngleFromCosine(Dot(axisA, axisB));
        if (!approach.parallel)
            angle -= Pi;
        snapped = RotationAbout(turnAxis, angle) * otherTransformation;
    }

    if (IsQuarterTurnPair(GetType(), other.GetType()))
    {
        const Vector3 zA = GetAxisZ(transformation);
        const Vector3 zSnapped = GetAxisZ(snapped);
        const float cosine = Dot(zA, zSnapped);
        if (!IsQuarterTurn(cosine, 0.001f))
        {
            // Turns to the nearest quarter, not always into line: fields 30 degrees apart turn by
            // 30 and line up, 100 turns by 10 and leaves 90, 160 turns by -20 and leaves 180.
            float angle = cosine < -0.99999f ? 0.0f : AngleFromCosine(cosine);
            if (angle > 0.75f * Pi)
                angle -= Pi;
            else if (angle > 0.25f * Pi)
                angle -= 0.5f * Pi;
            snapped = RotationAbout(Cross(zSnapped, zA), angle) * snapped;
        }
    }

    float position = 0.0f;
    if (!FindSnapPosition(other, approach, position))
        return ConnectionResult::None;
    const Vector3 originA = GetOrigin(transformation);
    const Vector3 snappedOrigin = originA + axisA * position;
    snapped.SetTranslation(snappedOrigin);
    // Stored before the final check, so it is written even when the result is Blocked; callers
    // have to go by the returned result.
    snappedTransformation = snapped;
    return CheckPlacement(approach.parallel, originA, snappedOrigin, axisA, GetAxisY(snapped), other);
}

} // namespace VARO
