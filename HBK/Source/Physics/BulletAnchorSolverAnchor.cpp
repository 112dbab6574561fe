/*
 * Implements the holds of one anchor as kit joints between the held element's body and the
 * solver's static world part, plus a pull that subscribes to the kit's updates. Setting a hold
 * removes its predecessor, stores the target and creates the joints with low force limits; only an
 * existing pull is moved instead. After a step the solver calls Update, which raises the limits,
 * locks a joint whose target is reached, or cuts the limits after a tear. GetState reads the same
 * ramps and targets to tell whether the anchor has arrived. Once detached from its solver, an
 * anchor ignores further settings and steps.
 */
#include "Physics/BulletAnchorSolver.h"

#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsRigidElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/PointGravitationAction.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/PhysicsGeometryIdentifier.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// The soft holds pull like springs this stiff, within their force limits.
constexpr double holdStiffness = 1000.0;
constexpr double holdDamping = 100.0;
constexpr float ballStartForce = 100.0f;
constexpr float cylinderStartLinearForce = 100.0f;
constexpr float cylinderStartAngularForce = 10.0f;
constexpr float lineStartForce = 1000.0f;
constexpr float growth = 1.2f;
// A limit of 10000 falls to 2500 after one tear and takes 8 good steps to climb back.
constexpr float tearFactor = 0.25f;
// How far a point or line may be off and still count as arrived; arrival is what turns a soft hold
// rigid.
constexpr float onTarget = 0.001f;
// Used only when asking for the state of a hold that is already rigid, hence much wider than the
// arrival tolerance.
constexpr float parallel = 0.1f;

using Coordinate = int;
// All three shifts: together they pin a point and say nothing about turning.
constexpr Coordinate linearCoordinates[] = {KitJointCoordinate::AlongAxis, KitJointCoordinate::AlongZero,
                                            KitJointCoordinate::AlongNormal};
// The two turns that tilt the axis. Turning about the axis itself is left out, so the element may
// still spin on it.
constexpr Coordinate bendCoordinates[] = {KitJointCoordinate::AboutZero, KitJointCoordinate::AboutNormal};
// The two shifts across the axis. Sliding along it is left out.
constexpr Coordinate offLineCoordinates[] = {KitJointCoordinate::AlongZero, KitJointCoordinate::AlongNormal};

void Widen(const Vector3& v, double out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

KitJointFrame FrameOf(const Vector3& point, const Vector3& axis, const Vector3& zeroDirection)
{
    KitJointFrame frame;
    Widen(point, frame.point);
    Widen(axis, frame.axis);
    Widen(zeroDirection, frame.zeroDirection);
    return frame;
}

template <size_t count> void SetSprings(KitJoint* joint, const Coordinate (&coordinates)[count])
{
    // A null joint is passed over here and in the next two helpers, since MakeWorldJoint gives
    // none for an element without a body.
    if (joint)
        for (Coordinate coordinate : coordinates)
            joint->SetSpring(coordinate, holdStiffness, holdDamping, 0.0);
}

template <size_t count> void Lock(KitJoint* joint, const Coordinate (&coordinates)[count])
{
    if (joint)
        for (Coordinate coordinate : coordinates)
            joint->SetLocked(coordinate);
}

void SetLimit(KitJoint* joint, float limit)
{
    if (joint)
        joint->SetForceLimit(limit);
}

Vector3 Unit(const Vector3& v)
{
    const float length = v.GetLength();
    // A zero vector is returned as it is, which avoids dividing by zero.
    return length > 0.0f ? v * (1.0f / length) : v;
}

} // namespace

BulletAnchorSolver::Anchor::Anchor(BulletAnchorSolver* owner, BulletPhysicsRigidElement* held,
                                   const Matrix3D& anchorAt, const Matrix3D& targetAt, u32 count,
                                   BaseBrickPhysicsRigidElement* const* moved)
    : solver(owner), element(held), anchorTransformation(anchorAt), targetTransformation(targetAt)
{
    // A null array gives an empty list whatever the count says. The pointers are stored uncounted;
    // the solver is stopped before an element that it moves goes away.
    for (u32 i = 0; moved && i < count; ++i)
        elements.Append(moved[i]);
}

BulletAnchorSolver::Anchor::~Anchor()
{
    // The solver's list holds a reference to an attached anchor, so one that is being destroyed
    // has normally been detached and this does nothing.
    Remove();
}

BaseBrickPhysicsRigidElement* BulletAnchorSolver::Anchor::GetElement()
{
    return element;
}

void BulletAnchorSolver::Anchor::Detach()
{
    // This may drop the last reference to the solver, which is why RemoveAnchor holds one of its
    // own until it returns.
    solver = nullptr;
}

void BulletAnchorSolver::Anchor::Remove()
{
    // A second call finds no solver and does nothing.
    if (solver)
        solver->RemoveAnchor(this);
}

void BulletAnchorSolver::Anchor::RemoveAllHolds()
{
    RemovePull();
    RemoveBallJoint();
    RemoveCylindricalJoint();
    RemoveOrientationHold();
    RemoveLineJoint();
    RemoveReverseLineJoint();
}

void BulletAnchorSolver::Anchor::SetTargetTransformation(const Matrix3D& transformation)
{
    if (!solver)
        return;
    // The new target is stored before the callback runs, so that the callback can read it from the
    // anchor.
    targetTransformation = transformation;
    if (AnchorPhysicsSolverCallback* callback = solver->GetAnchorCallback())
        callback->OnTargetChanged(GetInterface());
    else
        SetPull(anchorTransformation.GetTranslation(), transformation.GetTranslation());
}

void BulletAnchorSolver::Anchor::AddJoint(KitJoint& joint)
{
    // The cast fixes which base's address is stored, as the anchor has several bases. Code that
    // reads the user data back must take it as the same interface.
    joint.SetUserData(static_cast<AnchorPhysicsSolverAnchor*>(this));
    solver->GetKitScene()->GetKitUniverse().AddJoint(joint);
}

std::unique_ptr<KitJoint>
BulletAnchorSolver::Anchor::MakeWorldJoint(const Vector3& worldPoint, const Vector3& worldAxis,
                                           const Vector3& worldZero, const Vector3& localPoint,
                                           const Vector3& localAxis, const Vector3& localZero, bool bodyFirst)
{
    KitPart* body = element->GetPart();
    // Callers must expect null here; the hold then has no joint, and Update passes it over.
    if (!body)
        return nullptr;
    KitPart& world = solver->GetWorldPart();
    const KitJointFrame worldFrame = FrameOf(worldPoint, worldAxis, worldZero);
    const KitJointFrame bodyFrame = FrameOf(localPoint, localAxis, localZero);
    // The order of the two parts decides which side the joint measures from. Only the reverse line
    // puts the body first, and its offset changes sign to match.
    std::unique_ptr<KitJoint> joint = bodyFirst ? KitJoint::MakeSixWay(*body, bodyFrame, world, worldFrame)
                                                : KitJoint::MakeSixWay(world, worldFrame, *body, bodyFrame);
    AddJoint(*joint);
    return joint;
}

// Holds.

void BulletAnchorSolver::Anchor::RemovePull()
{
    if (!pull)
        return;
    // The universe was given the action by reference, so it is unsubscribed before the pointer to
    // it is dropped.
    if (solver)
        solver->GetKitScene()->GetKitUniverse().RemoveUpdateSubscriber(*pull);
    pull = nullptr;
}

void BulletAnchorSolver::Anchor::SetPull(const Vector3& localPoint, const Vector3& target)
{
    if (!solver)
        return;
    if (pull)
    {
        // The pull keeps the strength it has come to.
        pull->SetLocalPoint(localPoint);
        pull->SetTarget(target);
        return;
    }
    pull = Make<PointGravitationAction>(element, localPoint, target);
    solver->GetKitScene()->GetKitUniverse().AddUpdateSubscriber(*pull);
}

double BulletAnchorSolver::Anchor::GetPullStrength() const
{
    return pull ? pull->GetStrength() : 0.0;
}

void BulletAnchorSolver::Anchor::RemoveBallJoint()
{
    ballJoint.reset();
    ball = Ramp();
}

void BulletAnchorSolver::Anchor::SetBallJoint(const Vector3& localPoint, const Vector3& target)
{
    if (!solver)
        return;
    // This also clears the ramp, so a new target starts softly at 100 again even if the old hold
    // was rigid.
    RemoveBallJoint();
    ballTarget = target;
    ballPoint = localPoint;
    // Both sides use the same plain axes. Only the shifts get springs below, so the element can
    // turn freely about the point.
    ballJoint = MakeWorldJoint(target, Vector3(1, 0, 0), Vector3(0, 1, 0), localPoint, Vector3(1, 0, 0),
                               Vector3(0, 1, 0), false);
    SetSprings(ballJoint.get(), linearCoordinates);
    ball.linear = ballStartForce;
    SetLimit(ballJoint.get(), ball.linear);
}

void BulletAnchorSolver::Anchor::RemoveCylindricalJoint()
{
    cylinderLinear.reset();
    cylinderAngular.reset();
    cylinder = Ramp();
}

void BulletAnchorSolver::Anchor::SetCylindricalJoint(const Vector3& localPoint, const Vector3& localAxis,
                                                     const Vector3& targetPoint, const Vector3& targetAxis)
{
    if (!solver)
        return;
    RemoveCylindricalJoint();
    cylinderPoint = localPoint;
    cylinderAxis = localAxis;
    cylinderTargetPoint = targetPoint;
    cylinderTargetAxis = targetAxis;
    // No zero direction in the world: the kit chooses one.
    cylinderLinear = MakeWorldJoint(targetPoint, targetAxis, Vector3(), localPoint, localAxis,
                                    localAxis.GetPerpendicular(), false);
    // Both joints have the same frames. They are separate because a force limit applies to a whole
    // joint, and the point starts at 100 while the axis starts at 10.
    cylinderAngular = MakeWorldJoint(targetPoint, targetAxis, Vector3(), localPoint, localAxis,
                                     localAxis.GetPerpendicular(), false);
    SetSprings(cylinderLinear.get(), offLineCoordinates);
    SetSprings(cylinderAngular.get(), bendCoordinates);
    cylinder.linear = cylinderStartLinearForce;
    cylinder.angular = cylinderStartAngularForce;
    SetLimit(cylinderLinear.get(), cylinder.linear);
    SetLimit(cylinderAngular.get(), cylinder.angular);
}

void BulletAnchorSolver::Anchor::RemoveOrientationHold()
{
    orientation.reset();
}

void BulletAnchorSolver::Anchor::SetOrientationHold(const float* maxTorque)
{
    if (!solver || !maxTorque)
        return;
    // The world side takes the body's present frame, so that the hold keeps it.
    Matrix3D pose;
    element->GetTransformation(pose);
    SetOrientationHoldTo(pose, maxTorque);
}

void BulletAnchorSolver::Anchor::SetOrientationHoldTo(const Matrix3D& turn, const float* maxTorque)
{
    if (!solver || !maxTorque)
        return;
    RemoveOrientationHold();
    Matrix3D pose;
    element->GetTransformation(pose);
    // The world side sits at the element's present origin and takes its directions from the wanted
    // turn, while the body side uses the element's own axes. The joint is at rest when the two
    // sets of directions agree.
    orientation =
        MakeWorldJoint(Vector3() * pose, Vector3(1, 0, 0).GetRotated(turn), Vector3(0, 1, 0).GetRotated(turn),
                       Vector3(), Vector3(1, 0, 0), Vector3(0, 1, 0), false);
    if (!orientation)
        return;
    // Only the turns are locked. The shifts are left alone, so the hold does not keep the element
    // in place.
    for (Coordinate coordinate :
         {KitJointCoordinate::AboutAxis, KitJointCoordinate::AboutZero, KitJointCoordinate::AboutNormal})
        orientation->SetLocked(coordinate);
    // This hold has no ramp: the caller's torque applies at once, and Update never changes it.
    orientation->SetForceLimit(*maxTorque);
}

void BulletAnchorSolver::Anchor::MakeLineJoints(bool reverse, const Vector3& localPoint,
                                                const Vector3& localAxis, const Vector3& targetPoint,
                                                const Vector3& targetAxis, const Vector3& offsetDirection,
                                                float distance)
{
    // The references let one body of code fill either set of joints and its ramp.
    std::unique_ptr<KitJoint>& linear = reverse ? reverseLinear : lineLinear;
    std::unique_ptr<KitJoint>& angular = reverse ? reverseAngular : lineAngular;
    Ramp& ramp = reverse ? reverseLine : line;
    const Vector3 worldZero = reverse ? targetAxis.GetPerpendicular() : offsetDirection;
    for (std::unique_ptr<KitJoint>* joint : {&linear, &angular})
        *joint = MakeWorldJoint(targetPoint, targetAxis, worldZero, localPoint, localAxis,
                                localAxis.GetPerpendicular(), reverse);
    // An element without a body gives neither joint, and the ramp stays at zero.
    if (!linear || !angular)
        return;
    // Along the line the point is free; across it, it sits at the offset.
    const double offset = reverse ? -distance : distance;
    // Equal lower and upper limits pin the coordinate at the offset. A distance of 2 gives 2 and 2
    // for a line, and -2 and -2 for a reverse line, whose parts are swapped.
    linear->SetLimits(KitJointCoordinate::AlongZero, offset, offset);
    // The shifts across the line are fixed from the start and yield only through the force limit.
    // Just the tilt is a spring, so it is the only thing left to lock on arrival.
    linear->SetLocked(KitJointCoordinate::AlongNormal);
    SetSprings(angular.get(), bendCoordinates);
    ramp.linear = lineStartForce;
    ramp.angular = lineStartForce;
    SetLimit(linear.get(), ramp.linear);
    SetLimit(angular.get(), ramp.angular);
}

void BulletAnchorSolver::Anchor::RemoveLineJoint()
{
    lineLinear.reset();
    lineAngular.reset();
    line = Ramp();
}

void BulletAnchorSolver::Anchor::SetLineJoint(const Vector3& localPoint, const Vector3& localAxis,
                                              const Vector3& targetPoint, const Vector3& targetAxis,
                                              const Vector3& offsetDirection, const float* distance)
{
    if (!solver || !distance)
        return;
    RemoveLineJoint();
    linePoint = localPoint;
    lineAxis = localAxis;
    lineTargetPoint = targetPoint;
    lineTargetAxis = targetAxis;
    lineOffsetDirection = offsetDirection;
    // Arrival is measured against the shifted line, not the target line. A target point (0, 0, 0)
    // with direction (0, 1, 0) and distance 2 gives (0, 2, 0).
    lineTargetOffsetPoint = targetPoint + offsetDirection * *distance;
    MakeLineJoints(false, localPoint, localAxis, targetPoint, targetAxis, offsetDirection, *distance);
}

void BulletAnchorSolver::Anchor::RemoveReverseLineJoint()
{
    // Read before the resets, which clear the pointer it asks about.
    const bool had = reverseLinear != nullptr;
    reverseLinear.reset();
    reverseAngular.reset();
    reverseLine = Ramp();
    if (!had || !solver)
        return;
    if (KitPart* part = element->GetPart())
    {
        const double mass = part->GetControl() == KitControl::Dynamic ? part->GetMass() : 0.0;
        part->SetViscousDamping(solver->linearDampingFactor * mass, solver->angularDampingFactor * mass);
    }
}

void BulletAnchorSolver::Anchor::SetReverseLineJoint(const Vector3& localPoint, const Vector3& localAxis,
                                                     const Vector3& targetPoint, const Vector3& targetAxis,
                                                     const Vector3& offsetDirection, const float* distance)
{
    if (!solver || !distance)
        return;
    RemoveReverseLineJoint();
    reversePoint = localPoint;
    reverseAxis = localAxis;
    reverseTargetPoint = targetPoint;
    reverseTargetAxis = targetAxis;
    reverseOffsetDirection = offsetDirection;
    MakeLineJoints(true, localPoint, localAxis, targetPoint, targetAxis, offsetDirection, *distance);
}

// The force ramp.

void BulletAnchorSolver::Anchor::Update(u32 result)
{
    // The solver walks a copy of its list, so an anchor that was removed earlier in the same round
    // still gets this call.
    if (!solver)
        return;
    // Anything short of a tear counts as good, so the holds stiffen even while a connection is
    // slightly off.
    const bool good = result != JointCheck::Failed;
    if (pull)
    {
        // The pull's strength is a share of 1 and not a force: 0.5 grows to 0.6, 0.9 stops at 1
        // instead of 1.08, and a tear at full strength leaves 0.25.
        const float strength = static_cast<float>(pull->GetStrength());
        if (!good)
            pull->SetStrength(strength * tearFactor);
        else if (std::fabs(strength - 1.0f) > 1e-8f)
            pull->SetStrength(std::min(strength * growth, 1.0f));
    }
    if (cylinderLinear)
        UpdateCylinder(good);
    if (lineLinear)
        UpdateLine(good, line, lineLinear.get(), lineAngular.get(), linePoint, lineAxis,
                   lineTargetOffsetPoint, lineTargetAxis);
    if (reverseLinear)
        UpdateLine(good, reverseLine, reverseLinear.get(), reverseAngular.get(), reversePoint, reverseAxis,
                   reverseTargetPoint, reverseTargetAxis);
    if (ballJoint)
        UpdateBall(good);
}

void BulletAnchorSolver::Anchor::UpdateBall(bool good)
{
    // Only the limit falls after a tear. Coordinates that were locked stay locked and the ramp
    // stays rigid, so the hold gives way by force and not by turning soft again.
    if (!good)
        ball.linear *= tearFactor;
    else if ((ballPoint * GetHeldTransformation()).IsEqual(ballTarget, onTarget))
    {
        // On arrival the limit jumps to the cap without climbing there, so that the lock can hold
        // against the connections.
        ball.linear = maxLinearForce;
        ball.rigid = true;
        Lock(ballJoint.get(), linearCoordinates);
    }
    else
        ball.linear = std::min(ball.linear * growth, maxLinearForce);
    SetLimit(ballJoint.get(), ball.linear);
}

void BulletAnchorSolver::Anchor::UpdateCylinder(bool good)
{
    if (!good)
        cylinder.linear *= tearFactor;
    else if (IsOnLine(cylinderPoint, cylinderAxis, cylinderTargetPoint, cylinderTargetAxis, onTarget))
    {
        // The test covers both the point and the direction, so the two joints are raised and
        // locked together.
        cylinder.linear = maxLinearForce;
        cylinder.angular = maxAngularForce;
        cylinder.rigid = true;
        Lock(cylinderLinear.get(), offLineCoordinates);
        Lock(cylinderAngular.get(), bendCoordinates);
    }
    else
    {
        cylinder.linear = std::min(cylinder.linear * growth, maxLinearForce);
        cylinder.angular = std::min(cylinder.angular * growth, maxAngularForce);
    }
    SetLimit(cylinderLinear.get(), cylinder.linear);
    SetLimit(cylinderAngular.get(), cylinder.angular);
}

void BulletAnchorSolver::Anchor::UpdateLine(bool good, Ramp& ramp, KitJoint* linear, KitJoint* angular,
                                            const Vector3& localPoint, const Vector3& localAxis,
                                            const Vector3& targetPoint, const Vector3& targetAxis)
{
    if (!good)
    {
        // Both limits fall together: after a first tear at 1000 each goes on with 250.
        ramp.linear *= tearFactor;
        ramp.angular *= tearFactor;
    }
    else if (IsOnLine(localPoint, localAxis, targetPoint, targetAxis, onTarget))
    {
        ramp.angular = maxAngularForce;
        ramp.rigid = true;
        // The linear joint needs no lock here, as its shifts across the line were pinned when it
        // was made.
        Lock(angular, bendCoordinates);
    }
    else
    {
        ramp.linear = std::min(ramp.linear * growth, maxLinearForce);
        ramp.angular = std::min(ramp.angular * growth, maxAngularForce);
    }
    SetLimit(linear, ramp.linear);
    SetLimit(angular, ramp.angular);
}

// State.

Matrix3D BulletAnchorSolver::Anchor::GetHeldTransformation() const
{
    Matrix3D transformation;
    element->GetTransformation(transformation);
    return transformation;
}

bool BulletAnchorSolver::Anchor::IsOnLine(const Vector3& localPoint, const Vector3& localAxis,
                                          const Vector3& targetPoint, const Vector3& targetAxis,
                                          float tolerance) const
{
    // The point takes the full transformation but the axis only its turn. Both directions are
    // brought to unit length before the lines are compared, and where the point lies along the
    // line makes no difference.
    const Matrix3D held = GetHeldTransformation();
    return IsSameLine(targetPoint, Unit(targetAxis), localPoint * held, Unit(localAxis.GetRotated(held)),
                      tolerance);
}

bool BulletAnchorSolver::Anchor::IsParallel(const Vector3& localAxis, const Vector3& targetPoint,
                                            const Vector3& targetAxis) const
{
    const Vector3 axis = Unit(localAxis.GetRotated(GetHeldTransformation()));
    // The same point is given for both lines, so only their directions can differ.
    return IsSameLine(targetPoint, Unit(targetAxis), targetPoint, axis, parallel);
}

bool BulletAnchorSolver::Anchor::AnyElementMoving() const
{
    // An anchor without moved elements counts as resting.
    for (BaseBrickPhysicsRigidElement* moved : elements)
        if (moved->IsMoving())
            return true;
    return false;
}

u32 BulletAnchorSolver::Anchor::MovingCheck() const
{
    return AnyElementMoving() ? Moving : AtRest;
}

u32 BulletAnchorSolver::Anchor::GetState()
{
    // Reached is given only when no check below objects; any failed check answers Moving or AtRest
    // instead. The null test must stay first, since the other half uses the solver.
    if (!solver || !solver->GetKitScene()->AreContactsShallow())
        return MovingCheck();
    // Rigid alone is not enough, because it stays set after a tear. The present place is therefore
    // measured again.
    if (cylinderLinear && (!cylinder.rigid || !IsOnLine(cylinderPoint, cylinderAxis, cylinderTargetPoint,
                                                        cylinderTargetAxis, onTarget)))
        return MovingCheck();
    // The offset line was measured when the hold turned rigid, so only the direction is looked at
    // here, with the wider tolerance.
    if (lineLinear && (!line.rigid || !IsParallel(lineAxis, lineTargetPoint, lineTargetAxis)))
        return MovingCheck();
    if (reverseLinear &&
        (!reverseLine.rigid || !IsParallel(reverseAxis, reverseTargetPoint, reverseTargetAxis)))
        return MovingCheck();
    if (ballJoint && (!ball.rigid || !(ballPoint * GetHeldTransformation()).IsEqual(ballTarget, onTarget)))
        return MovingCheck();
    // This covers the connections of every active element, not just this anchor's. It uses the
    // tolerances Stop uses, so a reached state is not one that Stop would put back.
    if (!solver->ConnectionsHold(stateTolerances))
        return MovingCheck();
    return Reached;
}

void BulletAnchorSolver::Anchor::SetShapesEnabled(const PhysicsGeometryIdentifier* shapes, s32 count,
                                                  bool enabled)
{
    if (!solver)
        return;
    // A null array or a count of zero or less does nothing, and an identifier whose element is not
    // a primitive of this kind is skipped.
    for (s32 i = 0; shapes && i < count; ++i)
        if (auto* primitive = dynamic_cast<BulletPhysicsPrimitiveElement*>(shapes[i].element))
            primitive->SetShapeEnabled(shapes[i].index, enabled);
}

void BulletAnchorSolver::Anchor::EnableShapes(const PhysicsGeometryIdentifier* shapes, s32 count)
{
    SetShapesEnabled(shapes, count, true);
}

void BulletAnchorSolver::Anchor::DisableShapes(const PhysicsGeometryIdentifier* shapes, s32 count)
{
    SetShapesEnabled(shapes, count, false);
}

} // namespace VARO
