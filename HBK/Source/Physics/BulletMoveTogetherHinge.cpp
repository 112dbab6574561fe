/*
 * Builds, drives and takes down the joint that pulls two bricks' connection points together.
 * BuildConstraint makes one six-coordinate joint and sets it up as a weak spring or as a hinge,
 * depending on the locked flag. Drive, called once per simulation step, watches the point distance
 * and rebuilds the joint as a hinge once the points are near; from then on it only stiffens the
 * hold. DisableShapes and Finish bracket the run: shapes that may overlap stop colliding in
 * between, and Finish tests their owners for collisions before a result stands.
 */
#include "Physics/BulletMoveTogetherHinge.h"

#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletConnectionJoints.h"
#include "Physics/BulletContactCollector.h"
#include "Physics/BulletPhysicsConstraintSpringHelper.h"
#include "Physics/BulletPhysicsPrimitiveElement.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitProbeOperations.h"
#include "Physics/Tolerances.h"
#include "PhysicsInterfaces/BaseBrickPhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"

#include <cmath>

namespace VARO {

namespace {

constexpr double springStiffness = 1000.0;
constexpr double springDamping = 10.0;
constexpr double lockedDamping = 1.0;
constexpr double gridQuarterTurn = 1.5707963267948966;

// The grid's axis where there is one, so that a turn of 0 lines the grids up.
Vector3 ZeroDirectionOf(const Vector3& axis, const Vector3& gridAxis)
{
    // A perpendicular is an arbitrary zero, which is enough without a grid because the hinge then
    // holds whatever angle it measures.
    return gridAxis.IsNearZero() ? axis.GetPerpendicular() : gridAxis;
}

bool IsLinear(int coordinate)
{
    // Relies on the three linear coordinates being numbered below AboutAxis; the loops over all
    // six use this to tell moves from turns.
    return coordinate < KitJointCoordinate::AboutAxis;
}

} // namespace

BulletMoveTogetherHinge::BulletMoveTogetherHinge(BulletPhysicsScene* physicsScene,
                                                 BaseBrickPhysicsRigidElement* first,
                                                 const Vector3& firstAxis, const Vector3& firstPoint,
                                                 BaseBrickPhysicsRigidElement* second,
                                                 const Vector3& secondAxis, const Vector3& secondPoint,
                                                 PhysicsCollisionCallback* collisions,
                                                 const PhysicsGeometryIdentifier* overlapping, s32 shapeCount,
                                                 BasicArray<BulletPhysicsConstraintSpringHelper*>* mirrorList,
                                                 const Vector3& firstGridAxis, const Vector3& secondGridAxis)
    : BaseBrickPhysicsConnectionHelper(first, firstAxis, ZeroDirectionOf(firstAxis, firstGridAxis), firstPoint,
                                       second, secondAxis, ZeroDirectionOf(secondAxis, secondGridAxis),
                                       secondPoint),
      BaseBrickPhysicsSimulationCallback(physicsScene), scene(physicsScene), collisionCallback(collisions),
      quarterTurns(!firstGridAxis.IsNearZero() && !secondGridAxis.IsNearZero()), mirrors(mirrorList)
{
    // The identifiers are copied because they are needed again in Finish; a null array leaves the
    // list empty whatever the count says.
    for (s32 i = 0; overlapping && i < shapeCount; ++i)
        shapes.Append(overlapping[i]);
}

BulletMoveTogetherHinge::~BulletMoveTogetherHinge()
{
    DestroyConstraint();
}

BaseBrickPhysicsConnectionHelper* BulletMoveTogetherHinge::GetConstraintOwner() const
{
    // The cast back must name the same base that BuildConstraint stored: with several bases, a
    // pointer to another one can have a different address.
    return joint ? static_cast<BaseBrickPhysicsConnectionHelper*>(joint->GetUserData()) : nullptr;
}

bool BulletMoveTogetherHinge::BuildConstraint()
{
    // Drops any earlier joint first, so a failed build leaves no joint behind and HasConstraint
    // reports false.
    DestroyConstraint();
    KitPart* firstPart = BulletConnectionJoints::BodyOf(GetFirstElement());
    KitPart* secondPart = BulletConnectionJoints::BodyOf(GetSecondElement());
    if (!firstPart || !secondPart)
        return false;
    joint = KitJoint::MakeSixWay(*firstPart, BulletConnectionJoints::FrameOf(*this, true), *secondPart,
                                 BulletConnectionJoints::FrameOf(*this, false));
    // The locked flag alone picks the form, so a caller that wants the hinge sets it before
    // building.
    if (locked)
        BuildLockedHinge();
    else
        BuildSpring();
    joint->SetUserData(static_cast<BaseBrickPhysicsConnectionHelper*>(this));
    scene->GetKitUniverse().AddJoint(*joint);
    return true;
}

double BulletMoveTogetherHinge::GetForceCeiling() const
{
    // With the default travel of 2 this is 2 / 60 * 1000 * 0.1, about 3.33. Leaving damping aside,
    // the spring reaches that at a stretch of about 0.0033, so the pull is practically constant
    // all the way down to the lock distance of 0.1.
    return (travel / 60.0) * springStiffness * 0.1;
}

void BulletMoveTogetherHinge::BuildSpring()
{
    // Pulls the points together in every direction and leaves the turns free; the
    // ceiling keeps the pull gentle, so that nothing is flung.
    joint->SetForceLimit(GetForceCeiling());
    for (int coordinate = 0; coordinate < 6; ++coordinate)
        if (IsLinear(coordinate))
            joint->SetSpring(coordinate, springStiffness, springDamping, 0.0);
}

void BulletMoveTogetherHinge::BuildLockedHinge()
{
    // The gentle ceiling belongs to the approach only; the closed hinge has to hold its points
    // against the rest of the model.
    joint->SetForceLimit(BulletConnectionJoints::maximumForce);
    for (int coordinate = 0; coordinate < 6; ++coordinate)
        if (IsLinear(coordinate))
            joint->SetLocked(coordinate);
    // Bullet's joint lets the axes' hold leak into a turn about them; the turn is held where
    // the points met, as softly as the axes, so that an axle keeps the angle it came with.
    twist = joint->GetPosition(KitJointCoordinate::AboutAxis);
    // Rounds to the nearest multiple of a quarter turn: a twist of 0.7 gives 0.7 / 1.5708 = 0.45
    // and snaps to 0, while 0.8 gives 0.51 and snaps to 1.5708.
    if (quarterTurns)
        twist = gridQuarterTurn * std::round(twist / gridQuarterTurn);
    SetLockedSprings();
}

void BulletMoveTogetherHinge::SetLockedSprings()
{
    // Runs at the lock and again after every stiffening, so twist must already be set. The turn
    // about the axis aims at twist, the two tilts at 0, which lines the axes up.
    joint->SetSpring(KitJointCoordinate::AboutAxis, stiffness, lockedDamping, twist);
    for (int coordinate : {KitJointCoordinate::AboutZero, KitJointCoordinate::AboutNormal})
        joint->SetSpring(coordinate, stiffness, lockedDamping, 0.0);
}

void BulletMoveTogetherHinge::DestroyConstraint()
{
    joint.reset();
}

float BulletMoveTogetherHinge::GetPointDistance() const
{
    Vector3 axis1, zero1, point1, axis2, zero2, point2;
    GetLocalFrame(true, &axis1, &zero1, &point1);
    GetLocalFrame(false, &axis2, &zero2, &point2);
    // Both points are stored in their element's own frame and must go through the current poses
    // before they can be compared.
    const Vector3 world1 = point1 * BaseBrickPhysicsRigidElement::PoseOf(GetFirstElement());
    const Vector3 world2 = point2 * BaseBrickPhysicsRigidElement::PoseOf(GetSecondElement());
    return (world1 - world2).GetLength();
}

u32 BulletMoveTogetherHinge::Check(const Tolerances& tolerances)
{
    Vector3 axis1, zero1, point1, axis2, zero2, point2;
    GetLocalFrame(true, &axis1, &zero1, &point1);
    GetLocalFrame(false, &axis2, &zero2, &point2);
    const Matrix3D pose1 = BaseBrickPhysicsRigidElement::PoseOf(GetFirstElement());
    const Matrix3D pose2 = BaseBrickPhysicsRigidElement::PoseOf(GetSecondElement());
    // The absolute value lets axes that point in opposite directions count as aligned.
    const float alignment = std::fabs(Dot(axis1.GetRotated(pose1), axis2.GetRotated(pose2)));
    if (alignment <= tolerances.dotDone)
        return JointCheck::Near;
    // Compares squared lengths, so dist2Done is a squared distance and no root is needed.
    const Vector3 apart = point1 * pose1 - point2 * pose2;
    if (Dot(apart, apart) >= tolerances.dist2Done)
        return JointCheck::Near;
    return JointCheck::Fulfilled;
}

u32 BulletMoveTogetherHinge::Drive(float /*timeStep*/)
{
    if (locked)
    {
        // Once locked, the mirrors' strength is updated on each step along with the growing hold.
        if (mirrors)
            for (BulletPhysicsConstraintSpringHelper* mirror : *mirrors)
                mirror->UpdateStrength();
        // Compounds from 0.1 to 0.11, 0.121 and so on, reaching about 1378 after 100 locked steps.
        // The soft start lets the axes swing into line instead of being jerked there.
        stiffness *= stiffening;
        // The joint can be missing here: the lock stays set even when BuildConstraint found no
        // body for one of the elements.
        if (joint)
            SetLockedSprings();
        return 0;
    }
    // While still approaching, the mirrors are reset on each step.
    if (mirrors)
        for (BulletPhysicsConstraintSpringHelper* mirror : *mirrors)
            mirror->ResetStrength();
    // The change happens once, since nothing clears the flag again.
    if (GetPointDistance() < lockDistance)
    {
        DestroyConstraint();
        // Flag and stiffness must be set before the rebuild: BuildConstraint branches on the
        // first, and SetLockedSprings reads the second.
        locked = true;
        stiffness = lockedStiffness;
        BuildConstraint();
    }
    return 0;
}

void BulletMoveTogetherHinge::SetShapesEnabled(bool enabled)
{
    // Identifiers whose element is null or of another kind are skipped by the cast.
    for (const PhysicsGeometryIdentifier& shape : shapes)
        if (auto* element = dynamic_cast<BulletPhysicsPrimitiveElement*>(shape.element))
            element->SetShapeEnabled(shape.index, enabled);
}

void BulletMoveTogetherHinge::DisableShapes()
{
    SetShapesEnabled(false);
}

void BulletMoveTogetherHinge::Finish(bool* accept)
{
    // Comes before the early return so that a rejected run gets its shapes back too.
    SetShapesEnabled(true);
    BasicArray<BaseBrickPhysicsRigidElement*> owners;
    for (const PhysicsGeometryIdentifier& shape : shapes)
    {
        // Several shapes may belong to one element; listing each owner once avoids probing the
        // same body again.
        BaseBrickPhysicsRigidElement* owner = shape.element ? shape.element->GetRigidElement() : nullptr;
        if (owner && !owners.Contains(owner))
            owners.Append(owner);
    }
    // An earlier rejection stands: from here on the flag can only stay true or turn false.
    if (!*accept)
        return;
    BulletContactCollector collector(collisionCallback, BulletContactCollector::checkTolerance);
    for (BaseBrickPhysicsRigidElement* owner : owners)
    {
        KitPart* part = BulletConnectionJoints::BodyOf(owner);
        if (!part)
            continue;
        // The bounds are refreshed before the probe, as the body has moved and its shapes have
        // just been switched back on.
        scene->GetKitUniverse().UpdateBounds(*part);
        KitProbeOperations::Intersect(scene->GetKitUniverse(), *part, collector);
        // One collision is enough to reject, so the remaining owners need no probe.
        if (collector.Collides())
            break;
    }
    *accept = !collector.Collides();
}

} // namespace VARO
