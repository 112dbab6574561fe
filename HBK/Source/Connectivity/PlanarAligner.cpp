/*
 * Guides a pulled body by steering its solver anchor through stages, until a feature of its own
 * grid sits on one of the target's. Start works out the points and picks the first stage; Step
 * then moves on by the own point's distance, its side of the target plane or the anchor's state.
 * Lock lets the inner features through and pulls the body onto the target. Stop gives up, with a
 * pull-out first if the feature is already in. The joints and pulls set on the anchor belong to
 * the current stage, so a change of state must change them too.
 */
#include "Connectivity/PlanarAligner.h"

#include "ConnectionFields/ConnectionFieldPlanar.h"
#include "ConnectionFields/ConnectionResult.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"

namespace VARO {

namespace {

constexpr float NearDistance = 1.0f;
constexpr float FarDistance = 10.0f;
constexpr float SideStep = 1.0f;
constexpr float FrontStep = 2.0f;
constexpr float StartBehindTolerance = 0.001f;
constexpr float StepBehindTolerance = 0.00001f;
constexpr float SitTogetherTolerance = 0.001f;
// Going around ends once the feature stands this far in front of the target plane.
constexpr float ClearOfPlane = 0.1f;
constexpr float ClearOfTarget = 0.25f;
// Enough to turn a brick square against the studs it rubs on.
constexpr float SquareHoldTorque = 1.0f;
constexpr float QuarterTurnPlanarAligner = 1.5707964f;
// Below this travel of the own point in one step the brick has come to rest.
constexpr float RestTravel = 0.0001f;

u32 GetGridWidth(const ConnectionField* field)
{
    const ConnectionFieldPlanar* planar = ConnectionField::As<ConnectionFieldPlanar>(field);
    return planar ? planar->GetWidth() : 0;
}

Vector3 AxisOfPlanarAligner(const Matrix3D& frame)
{
    return Vector3(0.0f, 1.0f, 0.0f).GetRotated(frame);
}

} // namespace

PlanarAligner::PlanarAligner(AnchorPhysicsSolverAnchor* anchor, const Field& own, const Field& target)
    : Aligner(anchor, own, target)
{
}

PlanarAligner::~PlanarAligner()
{
    // Whatever stage it ends in, the anchored body must collide again with what it was let
    // through while going in.
    EnableDisabledCollisions();
}

Vector3 PlanarAligner::GetGridPoint(u32 width, u32 index)
{
    // A field w wide has w + 1 points a row: with width 4, index 7 lies in column 2 of row 1.
    // Width 0, as GetGridWidth gives for a field that is not planar, makes rows of one point, so
    // the division stays valid.
    const u32 rowLength = width + 1;
    return Vector3(static_cast<float>(index % rowLength) * ConnectionFieldPlanar::GridStep, 0.0f,
                   static_cast<float>(index / rowLength) * ConnectionFieldPlanar::GridStep);
}

void PlanarAligner::ComputeAlignment()
{
    // The target's values are in the world, the own ones in the body's frame, so the own ones hold
    // while the body moves.
    const Matrix3D targetWorld = GetFieldFrameInWorld(targetField);
    const Matrix3D ownInBody = GetFieldFrameInBody(ownField);
    targetNormal = AxisOfPlanarAligner(targetWorld);
    ownNormal = AxisOfPlanarAligner(ownInBody);
    targetPoint = GetGridPoint(GetGridWidth(targetField.field), targetField.index) * targetWorld;
    ownPoint = GetGridPoint(GetGridWidth(ownField.field), ownField.index) * ownInBody;
    // An odd target type is entered from the side its normal points to, an even one from
    // the other side.
    const float side = targetField.field->GetType() % 2 == 1 ? 1.0f : -1.0f;
    // With an even target type, a target at the origin and its normal along +Y, side is -1:
    // approachNear is (0, -1, 0), approachFar (0, -10, 0) and the plane faces -Y. Distances to
    // targetPlane are thus positive on the side of entry.
    approachNear = targetPoint + targetNormal * (side * NearDistance);
    approachFar = targetPoint + targetNormal * (side * FarDistance);
    targetPlane = Plane(targetNormal * side, targetPoint);
}

Vector3 PlanarAligner::GetOwnPointInWorld(const Matrix3D& body) const
{
    return ownPoint * body;
}

bool PlanarAligner::IsBehind(const Matrix3D& body, float tolerance) const
{
    return targetPlane.GetDistance(GetOwnPointInWorld(body)) < -tolerance;
}

bool PlanarAligner::SitsOnTargetLine(const Matrix3D& body) const
{
    return IsSameLine(targetPoint, targetNormal, GetOwnPointInWorld(body), ownNormal.GetRotated(body),
                      SitTogetherTolerance);
}

void PlanarAligner::ReAim(const Matrix3D& body)
{
    // Led around the target's edge, to the side and in front, rather than through it.
    Vector3 side = targetPlane.ProjectPoint(GetOwnPointInWorld(body)) - targetPoint;
    // Straight behind the target there is no sideways direction, and the goal lies just in front.
    // With the target at the origin, the plane facing +Y and the own point at (3, -1, 0), the goal
    // is (1, 2, 0).
    if (!side.IsNearZero())
        side.SetLength(SideStep);
    solverAnchor->SetPull(ownPoint, targetPoint + side + targetPlane.normal * FrontStep);
}

void PlanarAligner::Start()
{
    // Started again while still sliding out: the axis hold is still on and the points still stand,
    // so it can go straight back in.
    if (state == PullingOut)
    {
        Lock();
    }
    else if (state == New || state == Finished)
    {
        ComputeAlignment();
        const Matrix3D body = GetBodyTransformation();
        lastOwnPoint = GetOwnPointInWorld(body);
        if (IsBehind(body, StartBehindTolerance))
        {
            state = GoingAround;
            ReAim(body);
        }
        else if (Distance(targetPoint, GetOwnPointInWorld(body)) <= NearDistance && SitsOnTargetLine(body))
        {
            solverAnchor->SetCylindricalJoint(ownPoint, ownNormal, targetPoint, targetNormal);
            HoldSquare(body);
            Lock();
        }
        else
        {
            state = Approaching;
            solverAnchor->SetPull(ownPoint, approachNear);
        }
    }
    // The chosen stage gets its first step at once, so a body already close enough goes on without
    // waiting.
    Step(0.0f);
}

void PlanarAligner::Step(float /*timeStep*/)
{
    // Counts in every stage; the step limits work because entering Inserting or Locking sets it
    // back to 0.
    ++stepCounter;
    const Matrix3D body = GetBodyTransformation();
    const Vector3 ownNow = GetOwnPointInWorld(body);
    // Must come before lastOwnPoint is overwritten; IsResting reads it in the stage steps below.
    travel = Distance(ownNow, lastOwnPoint);
    lastOwnPoint = ownNow;
    switch (state)
    {
    case GoingAround:
        StepGoingAround(body);
        break;
    case Approaching:
        StepApproaching(body);
        break;
    case Inserting:
        StepInserting(body);
        break;
    case Locking:
        StepLocking();
        break;
    case Locked:
        StepLocked();
        break;
    case PullingOut:
        StepPullingOut(body);
        break;
    default:
        break;
    }
}

void PlanarAligner::StepGoingAround(const Matrix3D& body)
{
    // This stage ends about 0.1 in front of the plane, but StepApproaching returns to it only from
    // behind the plane. The gap keeps the body from flipping between the two: at 0.05 either stage
    // carries on.
    if (targetPlane.GetDistance(GetOwnPointInWorld(body)) - ClearOfPlane < -StepBehindTolerance)
    {
        ReAim(body);
        return;
    }
    state = Approaching;
    solverAnchor->SetPull(ownPoint, approachNear);
    StepApproaching(body);
}

void PlanarAligner::StepApproaching(const Matrix3D& body)
{
    if (IsBehind(body, StepBehindTolerance))
    {
        state = GoingAround;
        ReAim(body);
    }
    else if (Distance(approachNear, GetOwnPointInWorld(body)) < NearDistance)
    {
        state = Inserting;
        stepCounter = 0;
        // The pull to approachNear stays on while this joint lines up the axes; the pull onto the
        // target itself starts in Lock.
        solverAnchor->SetCylindricalJoint(ownPoint, ownNormal, targetPoint, targetNormal);
        HoldSquare(body);
    }
}

void PlanarAligner::StepInserting(const Matrix3D& body)
{
    if (IsBehind(body, StepBehindTolerance))
    {
        // Joint and hold would keep the body on the target's axis, so they go before the way
        // around begins.
        solverAnchor->RemoveCylindricalJoint();
        ReleaseSquare();
        ReAim(body);
        state = GoingAround;
        return;
    }
    const u32 status = solverAnchor->GetState();
    if (IsResting(status))
        Stop();
    else if (status == AnchorPhysicsSolverAnchor::Reached)
        Lock();
    // Lock or Stop may have left the stage just above, so the limit counts only if it is still
    // Inserting.
    if (state == Inserting && stepCounter >= InsertStepLimit)
        Stop();
}

void PlanarAligner::StepLocking()
{
    const u32 status = solverAnchor->GetState();
    if (IsResting(status))
    {
        Stop();
    }
    else if (status == AnchorPhysicsSolverAnchor::Reached)
    {
        state = Locked;
        solverAnchor->RemovePull();
    }
    if (state == Locking && stepCounter >= LockStepLimit)
        Stop();
}

void PlanarAligner::StepLocked()
{
    // Moved away or come to rest elsewhere: the brick is being pulled off.
    if (solverAnchor->GetState() != AnchorPhysicsSolverAnchor::Reached)
        Stop();
}

void PlanarAligner::StepPullingOut(const Matrix3D& body)
{
    if (Distance(targetPoint, GetOwnPointInWorld(body)) <= ClearOfTarget)
        return;
    state = Finished;
    // Only now, with the feature more than 0.25 away, since shapes still inside each other would
    // collide.
    EnableDisabledCollisions();
    solverAnchor->RemoveCylindricalJoint();
    ReleaseSquare();
}

void PlanarAligner::Lock()
{
    state = Locking;
    stepCounter = 0;
    // The features that sit inside the others are let through while they go in: the one
    // aligned and every other the brick covers once square on it.
    const bool targetIsOdd = targetField.field->GetType() % 2 == 1;
    const Field& inner = targetIsOdd ? targetField : ownField;
    BasicArray<u32> innerIndices;
    innerIndices.Append(inner.index);
    ConnectionField::ConnectionIndices covered;
    // Tested where the body will stand, not where it is now. The target's field runs the test, so
    // the target's index comes first in a pair.
    if (ConnectionResult::IsConnected(targetField.field->TestConnection(
            GetFieldFrameInWorld(targetField), ownField.field, GetSquarePlacement() * GetFieldFrameInBody(ownField),
            covered)))
        for (const ConnectionFieldIndex& pair : covered)
            innerIndices.AppendUnique(targetIsOdd ? pair.first : pair.second);
    BasicArray<PhysicsGeometryIdentifier> geometries;
    for (u32 index : innerIndices)
        Scene::CollectIgnoredGeometries(Scene::MoveTogetherTarget{inner.element, inner.field, index, Matrix3D()},
                                        geometries);
    for (const PhysicsGeometryIdentifier& geometry : geometries)
    {
        // Locking again after a pull-out must not list a geometry twice.
        bool listed = false;
        for (const PhysicsGeometryIdentifier& disabled : disabledGeometries)
            listed = listed || (disabled.element == geometry.element && disabled.index == geometry.index);
        if (!listed)
            disabledGeometries.Append(geometry);
    }
    if (!disabledGeometries.IsEmpty())
        solverAnchor->DisableShapes(disabledGeometries.GetData(),
                                    static_cast<s32>(disabledGeometries.GetSize()));
    solverAnchor->SetPull(ownPoint, targetPoint);
    solverAnchor->SetBallJoint(ownPoint, targetPoint);
}

// How far in the feature is decides what giving up takes. Up to Inserting the alignment ends at
// once, unless a new one finds the features already together. From Locking or Locked the feature
// must slide out first, and IsFinished turns true only when StepPullingOut finds it clear. Calls
// while pulling out or finished change nothing.
void PlanarAligner::Stop()
{
    switch (state)
    {
    case New: {
        ComputeAlignment();
        const Matrix3D body = GetBodyTransformation();
        if (GetOwnPointInWorld(body).IsEqual(targetPoint, SitTogetherTolerance) && SitsOnTargetLine(body))
        {
            // The features sat together: out along the normal first.
            solverAnchor->SetCylindricalJoint(ownPoint, ownNormal, targetPoint, targetNormal);
            solverAnchor->SetPull(ownPoint, approachFar);
            state = PullingOut;
        }
        else
        {
            state = Finished;
        }
        break;
    }
    case Inserting:
        solverAnchor->RemoveCylindricalJoint();
        ReleaseSquare();
        [[fallthrough]];
    case GoingAround:
    case Approaching:
        // Plain pulling resumes.
        solverAnchor->SetPull(solverAnchor->GetAnchorTransformation().GetTranslation(),
                              solverAnchor->GetTargetTransformation().GetTranslation());
        state = Finished;
        break;
    case Locking:
    case Locked:
        // The axis hold stays, so the feature slides out along the normal.
        solverAnchor->RemoveBallJoint();
        ReleaseSquare();
        solverAnchor->SetPull(ownPoint, approachFar);
        state = PullingOut;
        break;
    default:
        break;
    }
}

void PlanarAligner::EnableDisabledCollisions()
{
    if (disabledGeometries.IsEmpty())
        return;
    solverAnchor->EnableShapes(disabledGeometries.GetData(), static_cast<s32>(disabledGeometries.GetSize()));
    // Emptied so that the destructor does not switch the same shapes on a second time.
    disabledGeometries.Clear();
}

bool PlanarAligner::IsResting(u32 status) const
{
    // The anchor counts a brick that slides without turning as at rest; going in, it
    // slides: only one that has stopped sliding too has given up.
    return status == AnchorPhysicsSolverAnchor::AtRest && travel < RestTravel;
}

Matrix3D PlanarAligner::GetSquareOrientation(const Matrix3D& body) const
{
    const Matrix3D targetWorld = GetFieldFrameInWorld(targetField);
    const Matrix3D ownInBody = GetFieldFrameInBody(ownField);
    const Vector3 ownAxis = Vector3(1.0f, 0.0f, 0.0f).GetRotated(body * ownInBody);
    Matrix3D square = targetWorld;
    // Below any dot product of two unit axes, so the first quarter turn is taken and later ones
    // must beat it. An own axis turned 50 degrees towards the next quarter gives about 0.64
    // against 0.77, so that quarter wins.
    float nearest = -2.0f;
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        Matrix3D turn;
        turn.SetRotationY(QuarterTurnPlanarAligner * static_cast<float>(quarter));
        const Matrix3D candidate = targetWorld * turn;
        const float along = Dot(Vector3(1.0f, 0.0f, 0.0f).GetRotated(candidate), ownAxis);
        if (along > nearest)
        {
            nearest = along;
            square = candidate;
        }
    }
    // square is where the field should lie; undoing the field's own place in the body turns that
    // into the body's orientation.
    Matrix3D fromField;
    fromField.Invert(ownInBody);
    return square * fromField;
}

Matrix3D PlanarAligner::GetSquarePlacement() const
{
    Matrix3D placement = GetSquareOrientation(GetBodyTransformation());
    // Cleared first so that ownPoint * placement is the turned offset alone. Offset (2, 0, 0) and
    // target (5, 0, 0) give translation (3, 0, 0).
    placement.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
    placement.SetTranslation(targetPoint - ownPoint * placement);
    return placement;
}

void PlanarAligner::HoldSquare(const Matrix3D& body)
{
    solverAnchor->SetOrientationHoldTo(GetSquareOrientation(body), &SquareHoldTorque);
    holdingSquare = true;
}

void PlanarAligner::ReleaseSquare()
{
    // Called from stages that may hold nothing, such as a pull-out whose hold Stop already
    // dropped.
    if (!holdingSquare)
        return;
    solverAnchor->RemoveOrientationHold();
    holdingSquare = false;
}

} // namespace VARO
