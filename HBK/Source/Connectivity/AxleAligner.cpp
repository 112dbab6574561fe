/*
 * Moves an axle-like field of the pulled brick onto the axis of another field by changing the
 * holds on a solver anchor from state to state. Start works out an Alignment and locks at once if
 * the two axes already coincide, or else pulls towards an approach point. Step swaps to an axis
 * hold once the brick is near, then locks or stops on what the solver reports. The depths along
 * both axes are fitted one by one and then limited against each other. The holds on the anchor
 * have to match the state, so both are changed together.
 */
#include "Connectivity/AxleAligner.h"

#include "Base/Geometry/Intersection.h"
#include "ConnectionFields/ConnectionFieldAxle.h"
#include "Connectivity/PrimitiveElement.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// A closed end may pull the position this far to meet it.
constexpr float EndStopReach = 0.4f;
// Types of the joints that hold a flexible part together; its end balls are among them.
constexpr u32 FlexJointTypeBound = 499500;
constexpr float SameVectorTolerance = 0.00001f;
constexpr float OnLineTolerance = 0.1f;
constexpr float ApproachReach = 2.0f;
// Used twice: as the sideways distance of the approach point when the target grabs, and as the
// size of the joint offset that Lock later brings to 0.
constexpr float SideEntryOffset = 0.5f;
constexpr float OrientationHoldStrength = 0.001f;

// What the alignment needs to know of an axle-like field; a field of another kind
// counts as an open axle of no length.
struct AxleFacts
{
    u32 type = 0;
    float length = 0.0f;
    bool startCapped = false;
    bool endCapped = false;
    float step = ConnectionFieldAxle::PositionStep;
    bool grabbing = false;
};

AxleFacts GetAxleFacts(const ConnectionField* field)
{
    AxleFacts facts;
    if (!field)
        return facts;
    facts.type = field->GetType();
    // Length and caps come from the line helper, step and grabbing from the axle class, so a line
    // field that is not an axle keeps the default step and does not grab.
    if (const auto* line = dynamic_cast<const ConnectionFieldLineHelper*>(field))
    {
        facts.length = line->GetLength();
        facts.startCapped = line->IsStartCapped();
        facts.endCapped = line->IsEndCapped();
    }
    if (const ConnectionFieldAxle* axle = ConnectionField::As<ConnectionFieldAxle>(field))
    {
        facts.step = axle->GetStep();
        facts.grabbing = axle->IsGrabbing();
    }
    return facts;
}

bool IsBushType(u32 type)
{
    return type == 3 || type == 19;
}

bool IsSnappingPair(u32 ownType, u32 targetType)
{
    return (ownType == 2 && targetType == 17) || (ownType == 17 && targetType == 2);
}

bool IsSteppedPair(u32 ownType, u32 targetType)
{
    return (ownType == 2 && IsBushType(targetType)) || (IsBushType(ownType) && targetType == 2);
}

// The pairs whose position is fixed by their types: a stepped field on a smooth axle sits
// at multiples of the smooth one's step (its length), a flush pin at an end. False for
// every other pair.
bool FitTypePair(float& value, const AxleFacts& own, const AxleFacts& target, float flushLength,
                 bool sameDirection)
{
    if (IsSteppedPair(own.type, target.type))
    {
        // Exactly one side of a stepped pair is type 2, and that side supplies the step.
        value = ConnectionFieldAxle::RoundToStep(value, own.type == 2 ? own.step : target.step);
        return true;
    }
    if (IsSnappingPair(own.type, target.type))
    {
        ConnectionFieldAxle::SnapValue(value, flushLength, sameDirection);
        return true;
    }
    return false;
}

// One closed end of the cascade: the value t must stay at or above (or at or below) limit.
struct EndStop
{
    bool closed;
    bool atLeast;
    float limit;
};

// Stops are tried in order, each on the value left by the one before. With a lower limit of 0, t =
// -0.3 moves to 0, but t = -0.5 is beyond the reach, so it stays and the remaining stops are not
// tried.
float ApplyEndStops(float t, const EndStop* stops, u32 count)
{
    for (u32 i = 0; i < count; ++i)
    {
        const EndStop& stop = stops[i];
        if (!stop.closed)
            continue;
        const float excess = stop.atLeast ? stop.limit - t : t - stop.limit;
        if (excess <= 0.0f)
            continue;
        if (excess > EndStopReach)
            break;
        t = stop.limit;
    }
    return t;
}

Vector3 AxisOf(const Matrix3D& frame)
{
    return Vector3(0.0f, 1.0f, 0.0f).GetRotated(frame);
}

// The point must be in the element's own frame, because it is compared with the untransformed
// translations of the element's fields.
bool HasEndBall(const PrimitiveElement* element, const Vector3& point)
{
    for (const RefPointer<ConnectionField>& field : element->GetFields())
    {
        if (field->GetKind() == ConnectionFieldKind::Ball && field->GetType() >= FlexJointTypeBound &&
            field->GetTransformation().GetTranslation().IsEqual(point, SameVectorTolerance))
            return true;
    }
    return false;
}

} // namespace

// The tolerance keeps rounding noise in a recomputed alignment from counting as a change, which
// would make Start set the holds again.
bool AxleAligner::Alignment::IsSame(const Alignment& other) const
{
    return mode == other.mode && ownPoint.IsEqual(other.ownPoint, SameVectorTolerance) &&
           approachPoint.IsEqual(other.approachPoint, SameVectorTolerance) &&
           ownAxisOrigin.IsEqual(other.ownAxisOrigin, SameVectorTolerance) &&
           ownAxisDirection.IsEqual(other.ownAxisDirection, SameVectorTolerance) &&
           targetAxisOrigin.IsEqual(other.targetAxisOrigin, SameVectorTolerance) &&
           targetAxisDirection.IsEqual(other.targetAxisDirection, SameVectorTolerance) &&
           referenceDirection.IsEqual(other.referenceDirection, SameVectorTolerance) &&
           lockPoint.IsEqual(other.lockPoint, SameVectorTolerance);
}

AxleAligner::AxleAligner(AnchorPhysicsSolverAnchor* anchor, const Field& own, const Field& target)
    : Aligner(anchor, own, target)
{
}

float AxleAligner::FitTargetPosition(float t, const ConnectionField* own, const ConnectionField* target,
                                     bool sameDirection)
{
    const AxleFacts a = GetAxleFacts(own);
    const AxleFacts b = GetAxleFacts(target);
    if (FitTypePair(t, a, b, a.type == 2 ? a.length : b.length, sameDirection))
        return t;
    // Rounding comes before the end stops so that a closed end has the last word, even if its
    // limit lies off the step grid.
    t = ConnectionFieldAxle::RoundToStep(t, ConnectionFieldAxle::PositionStep);
    const float la = a.length;
    const float lb = b.length;
    // Here t is where the own start lies on the target axis, so the own field covers t to t + la
    // when the directions agree and t - la to t when they oppose. With la = 1 and lb = 3, a closed
    // target end allows t up to 2 in the first case and 3 in the second.
    const EndStop stops[] = {
        {b.startCapped, true, sameDirection ? 0.0f : la},
        {b.endCapped, false, sameDirection ? lb - la : lb},
        {a.startCapped, !sameDirection, sameDirection ? 0.0f : lb},
        {a.endCapped, sameDirection, sameDirection ? lb - la : la},
    };
    return ApplyEndStops(t, stops, 4);
}

float AxleAligner::FitOwnPosition(float s, const ConnectionField* own, const ConnectionField* target,
                                  bool sameDirection)
{
    const AxleFacts b = GetAxleFacts(target);
    if (FitTypePair(s, GetAxleFacts(own), b, b.length, sameDirection))
        return s;
    // Closed ends are not considered here; ApplyMutualLimits brings them in once both values are
    // known.
    return ConnectionFieldAxle::RoundToStep(s, ConnectionFieldAxle::PositionStep);
}

// The own point s is held at the target point t, which puts the own start at t - s when the
// directions agree and at t + s when they oppose. The target's caps move s first, then the own
// caps move t using the new s. With agreeing directions and a closed target start, s = 1 and t =
// 0.5 give s = 0.5, so the own start lands at 0.
void AxleAligner::ApplyMutualLimits(float& s, float& t, const ConnectionField* own,
                                    const ConnectionField* target, bool sameDirection)
{
    const AxleFacts a = GetAxleFacts(own);
    const AxleFacts b = GetAxleFacts(target);
    const float la = a.length;
    const float lb = b.length;
    if (sameDirection)
    {
        if (b.startCapped)
            s = std::min(s, t);
        if (b.endCapped)
            s = std::max(s, la - lb + t);
        if (a.startCapped)
            t = std::min(t, s);
        if (a.endCapped)
            t = std::max(t, lb - la + s);
        return;
    }
    if (b.startCapped)
        s = std::max(s, la - t);
    if (b.endCapped)
        s = std::min(s, lb - t);
    if (a.startCapped)
        t = std::max(t, lb - s);
    if (a.endCapped)
        t = std::min(t, la - s);
}

// Own points and axes are kept in the body's frame and target ones in the world, so the own side
// stays valid while the body moves. Mixing the two frames would break the holds, which take one of
// each.
void AxleAligner::ComputeAlignment(Alignment& out) const
{
    const AxleFacts a = GetAxleFacts(ownField.field);
    const AxleFacts b = GetAxleFacts(targetField.field);
    const Matrix3D targetWorld = GetFieldFrameInWorld(targetField);
    const Matrix3D ownWorld = GetFieldFrameInWorld(ownField);
    const Matrix3D ownInBody = GetFieldFrameInBody(ownField);
    const Vector3 targetPoint = solverAnchor->GetTargetTransformation().GetTranslation();
    const Vector3 attachPoint = solverAnchor->GetAnchorTransformation().GetTranslation();

    out.targetAxisDirection = AxisOf(targetWorld);
    const Vector3 targetStart = targetWorld.GetTranslation();
    const Vector3 targetEnd = Vector3(0.0f, b.length, 0.0f) * targetWorld;
    out.targetAxisOrigin = targetStart;
    out.ownAxisDirection = AxisOf(ownInBody);
    const Vector3 ownStart = ownInBody.GetTranslation();
    const Vector3 ownEnd = Vector3(0.0f, a.length, 0.0f) * ownInBody;
    out.ownAxisOrigin = ownStart;

    out.mode = Axial;
    out.referenceDirection = Vector3();
    // The parity of the own type decides whose grabbing flag counts: the own field's for an even
    // type, the target's for an odd one. Otherwise the mode stays Axial.
    if (a.type % 2 == 0 && a.grabbing)
    {
        out.mode = OwnGrabs;
        out.referenceDirection = Vector3(-1.0f, 0.0f, 0.0f).GetRotated(ownInBody);
    }
    else if (a.type % 2 == 1 && b.grabbing)
    {
        out.mode = TargetGrabs;
        out.referenceDirection = Vector3(-1.0f, 0.0f, 0.0f).GetRotated(targetWorld);
    }

    const float dot = AxisOf(ownWorld).Dot(out.targetAxisDirection);
    const bool sameDirection = dot > 0.0f;
    bool fromStart = DistanceSquared(targetPoint, targetStart) < DistanceSquared(targetPoint, targetEnd);
    // A closed end overrules the nearer one as the way in. The start is checked first, so a target
    // closed at both ends is entered from its end.
    if (b.startCapped)
        fromStart = false;
    else if (b.endCapped)
        fromStart = true;

    const Vector3 targetNearest = ClosestPointOnSegment(targetStart, targetEnd, targetPoint);
    // An axial approach waits one unit outside the chosen end: a target running from y = 0 to y =
    // 3 and entered from its end gives y = 4.
    if (out.mode == Axial)
        out.approachPoint =
            fromStart ? targetStart - out.targetAxisDirection : targetEnd + out.targetAxisDirection;
    else if (out.mode == OwnGrabs)
        out.approachPoint = targetNearest;
    else
        out.approachPoint = targetStart + Vector3(-SideEntryOffset, 0.0f, 0.0f).GetRotated(targetWorld);

    // Both values are distances from a field's start along its own axis, and they must be turned
    // into points before the own direction is reversed below.
    float t = (targetNearest - targetStart).Dot(out.targetAxisDirection);
    t = FitTargetPosition(t, ownField.field, targetField.field, sameDirection);
    float s = (ClosestPointOnSegment(ownStart, ownEnd, attachPoint) - ownStart).Dot(out.ownAxisDirection);
    s = FitOwnPosition(s, ownField.field, targetField.field, sameDirection);
    ApplyMutualLimits(s, t, ownField.field, targetField.field, sameDirection);
    out.lockPoint = targetStart + out.targetAxisDirection * t;
    out.ownPoint = ownStart + out.ownAxisDirection * s;

    if (out.mode != Axial)
    {
        // Opposed or perpendicular axes are paired by negating the own direction and measuring
        // from the target's far end, which leaves the points found above unchanged.
        if (dot <= 0.0f)
        {
            out.ownAxisDirection = out.ownAxisDirection * -1.0f;
            out.targetAxisOrigin = targetEnd;
        }
        return;
    }
    const Matrix3D& ownFrame = ownField.field->GetTransformation();
    const bool ballAtStart = HasEndBall(ownField.element, ownFrame.GetTranslation());
    const bool ballAtEnd = HasEndBall(ownField.element, Vector3(0.0f, a.length, 0.0f) * ownFrame);
    bool reverse = false;
    // A ball at just one end decides the direction by the side of entry. Without balls, a closed
    // own end or opposed axes cause the reversal; with balls at both ends the direction is kept.
    if (ballAtStart && !ballAtEnd)
        reverse = !fromStart;
    else if (ballAtEnd && !ballAtStart)
        reverse = fromStart;
    else if (!ballAtStart && !ballAtEnd)
        reverse = (!fromStart && a.startCapped) || (fromStart && a.endCapped) || dot <= 0.0f;
    if (reverse)
        out.ownAxisDirection = out.ownAxisDirection * -1.0f;
}

void AxleAligner::Start()
{
    if (state == New || state == Finished)
    {
        ComputeAlignment(alignment);
        const Matrix3D body = GetBodyTransformation();
        // The target axis is already in the world, so only the own axis needs the body's pose.
        // Lock can follow directly because it sets the axis hold itself.
        if (IsSameLine(alignment.ownAxisOrigin * body, alignment.ownAxisDirection.GetRotated(body),
                       alignment.targetAxisOrigin, alignment.targetAxisDirection, OnLineTolerance))
            Lock();
        else
            BeginApproach();
    }
    else
    {
        Alignment fresh;
        ComputeAlignment(fresh);
        // An unchanged alignment leaves the holds alone. A changed one is locked again if it was
        // locked, and otherwise starts over from the approach.
        if (!fresh.IsSame(alignment))
        {
            alignment = fresh;
            if (state == Locked)
                Lock();
            else
                BeginApproach();
        }
        // Step does nothing while Locked, so this is where a locked aligner whose anchor has come
        // to rest is finished.
        if (state != Approaching)
        {
            const u32 status = solverAnchor->GetState();
            if (status == AnchorPhysicsSolverAnchor::AtRest)
                Stop();
            else if (status == AnchorPhysicsSolverAnchor::Reached)
                Lock();
        }
    }
    // Checks the distance at once, so a brick already within reach goes onto the axis without
    // waiting for the next solver step.
    Step(0.0f);
}

void AxleAligner::Step(float /*timeStep*/)
{
    if (state == Approaching)
    {
        const Matrix3D body = GetBodyTransformation();
        // The pull keeps aiming at the approach point after this change; only Lock moves it to the
        // lock point. The offset's sign depends on which side grabs, and Axial ignores it.
        if (Distance(alignment.approachPoint, alignment.ownPoint * body) < ApproachReach)
        {
            SetAxisHold(alignment.mode == OwnGrabs ? -SideEntryOffset : SideEntryOffset);
            state = OnAxis;
        }
    }
    else if (state == OnAxis)
    {
        const u32 status = solverAnchor->GetState();
        if (status == AnchorPhysicsSolverAnchor::AtRest)
            Stop();
        else if (status == AnchorPhysicsSolverAnchor::Reached)
            Lock();
    }
}

void AxleAligner::Lock()
{
    // When already Locked, the axis hold stays as it was set, and only the pull and any ball joint
    // are renewed.
    if (state != Locked)
        SetAxisHold(0.0f);
    solverAnchor->SetPull(alignment.ownPoint, alignment.lockPoint);
    const u32 ownType = ownField.field->GetType();
    const u32 targetType = targetField.field->GetType();
    // These are the pairs whose depth FitTypePair fixes by type; they get a ball joint at the lock
    // point besides the pull.
    if (IsSteppedPair(ownType, targetType) || IsSnappingPair(ownType, targetType))
        solverAnchor->SetBallJoint(alignment.ownPoint, alignment.lockPoint);
    state = Locked;
}

void AxleAligner::Stop()
{
    ClearAllHolds();
    state = Finished;
}

void AxleAligner::BeginApproach()
{
    // The new pull replaces the old one, while joints left from OnAxis or Locked must go, or they
    // would still constrain the brick during the approach.
    solverAnchor->SetPull(alignment.ownPoint, alignment.approachPoint);
    solverAnchor->RemoveBallJoint();
    solverAnchor->RemoveLineJoint();
    solverAnchor->RemoveReverseLineJoint();
    solverAnchor->RemoveOrientationHold();
    solverAnchor->RemoveCylindricalJoint();
    state = Approaching;
}

// Each mode uses a different joint, so a joint added here must also be removed in BeginApproach
// and ClearAllHolds.
void AxleAligner::SetAxisHold(float offset)
{
    const Alignment& a = alignment;
    if (a.mode == Axial)
    {
        solverAnchor->SetCylindricalJoint(a.ownAxisOrigin, a.ownAxisDirection, a.targetAxisOrigin,
                                          a.targetAxisDirection);
    }
    else if (a.mode == OwnGrabs)
    {
        solverAnchor->SetReverseLineJoint(a.ownAxisOrigin, a.ownAxisDirection, a.targetAxisOrigin,
                                          a.targetAxisDirection, a.referenceDirection, &offset);
        solverAnchor->SetOrientationHold(&OrientationHoldStrength);
    }
    else
    {
        solverAnchor->SetLineJoint(a.ownAxisOrigin, a.ownAxisDirection, a.targetAxisOrigin,
                                   a.targetAxisDirection, a.referenceDirection, &offset);
    }
}

// Unlike BeginApproach this also drops the pull, so none of the holds set by this class outlasts
// the alignment.
void AxleAligner::ClearAllHolds()
{
    solverAnchor->RemovePull();
    solverAnchor->RemoveBallJoint();
    solverAnchor->RemoveLineJoint();
    solverAnchor->RemoveReverseLineJoint();
    solverAnchor->RemoveOrientationHold();
    solverAnchor->RemoveCylindricalJoint();
}

} // namespace VARO
