/*
 * Drives one hinge to its target angle with a motor and then holds it there with a servo. The
 * joint's position about its axis is the angle still to go, so the target is always zero.
 * BuildConstraint makes the joint and picks the speed, Check watches the approach and changes over
 * to the servo, and UpdateMirrors passes each step on to the mirrors, which belong to the solver.
 */
#include "Physics/BulletHingeSolverHinge.h"

#include "Physics/BulletConnectionJoints.h"
#include "Physics/BulletPhysicsConstraintSpringHelper.h"
#include "Physics/BulletPhysicsScene.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Tolerances.h"

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// The length of one step the motor plans with.
constexpr double stepTime = 0.016;
// In radians, about 0.06 degrees.
constexpr double arrived = 0.001;

} // namespace

BulletHingeSolverHinge::BulletHingeSolverHinge(BulletPhysicsScene* physicsScene,
                                               BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                                               const Vector3& firstZeroDirection, const Vector3& firstPoint,
                                               BaseBrickPhysicsRigidElement* second,
                                               const Vector3& secondAxis, const Vector3& secondZeroDirection,
                                               const Vector3& secondPoint,
                                               BasicArray<BulletPhysicsConstraintSpringHelper*>* mirrorList)
    : BaseBrickPhysicsConnectionHelper(first, firstAxis, firstZeroDirection, firstPoint, second, secondAxis,
                                       secondZeroDirection, secondPoint),
      BaseBrickPhysicsSimulationCallback(physicsScene), scene(physicsScene), mirrors(mirrorList)
{
}

BulletHingeSolverHinge::~BulletHingeSolverHinge()
{
    DestroyConstraint();
}

BaseBrickPhysicsConnectionHelper* BulletHingeSolverHinge::GetConstraintOwner() const
{
    return joint ? static_cast<BaseBrickPhysicsConnectionHelper*>(joint->GetUserData()) : nullptr;
}

bool BulletHingeSolverHinge::BuildConstraint()
{
    DestroyConstraint();
    joint = BulletConnectionJoints::MakeHinge(*this);
    if (!joint)
        return false;
    // Cast to the base first, because GetConstraintOwner reads the pointer back as that type and
    // this class has more than one base.
    joint->SetUserData(static_cast<BaseBrickPhysicsConnectionHelper*>(this));
    scene->GetKitUniverse().AddJoint(*joint);
    locked = false;

    const double remaining = GetRemainingAngle();
    // The hinge may move only between its present angle and the target: 0.5 left gives 0 to 0.5,
    // and -0.5 gives -0.5 to 0.
    joint->SetLimits(KitJointCoordinate::AboutAxis, std::min(0.0, remaining), std::max(0.0, remaining));
    const double direction = remaining > 0.0 ? -speed : speed;
    // Slower for the last bit, so that the lock catches it before it overshoots.
    const double travel = stepTime * speed;
    // When less than one step's travel is left, a step covers a fifth of it: 0.01 left gives a
    // velocity of 0.125, or 0.002 a step.
    const double velocity =
        travel <= std::fabs(remaining) ? direction : direction * (std::fabs(remaining) / travel) / 5.0;
    joint->SetMotor(KitJointCoordinate::AboutAxis, velocity, motorForce);
    return true;
}

void BulletHingeSolverHinge::DestroyConstraint()
{
    joint.reset();
}

double BulletHingeSolverHinge::GetRemainingAngle() const
{
    return joint ? joint->GetPosition(KitJointCoordinate::AboutAxis) : 0.0;
}

double BulletHingeSolverHinge::GetMotorVelocity() const
{
    return joint ? joint->GetMotorVelocity(KitJointCoordinate::AboutAxis) : 0.0;
}

u32 BulletHingeSolverHinge::Check(const Tolerances& /*tolerances*/)
{
    const double remaining = GetRemainingAngle();
    // Changes over when the next step would pass the target: at velocity 1 a step covers 0.016, so
    // with 0.01 left the servo takes over. This happens once per built joint, and only if Check is
    // called, so it is more than a query.
    if (joint && !locked && std::fabs(GetMotorVelocity()) * stepTime > std::fabs(remaining))
    {
        // Held at the target: the kit's lock does not pull the last bit in against the
        // mirrors' springs, a servo does.
        joint->SetFree(KitJointCoordinate::AboutAxis);
        joint->SetServo(KitJointCoordinate::AboutAxis, 0.0, speed, motorForce);
        locked = true;
    }
    // Judged by the angle read before the changeover, and never as failed. Without a joint the
    // angle reads as zero and counts as arrived.
    return std::fabs(remaining) < arrived ? JointCheck::Fulfilled : JointCheck::Near;
}

bool BulletHingeSolverHinge::UpdateMirrors()
{
    // The list is read afresh through the pointer on each call; having none is allowed.
    if (mirrors)
        for (BulletPhysicsConstraintSpringHelper* mirror : *mirrors)
            mirror->UpdateStrength();
    return true;
}

} // namespace VARO
