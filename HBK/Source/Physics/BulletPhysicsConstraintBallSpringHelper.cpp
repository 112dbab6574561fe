/*
 * Pins the joint points of two elements together with one six-way joint and, when made with
 * spring, holds their orientation with a second one laid on the same frames. The constructor takes
 * the source's frames as the bodies stand and passes them to the base, which takes down the
 * source's own joint. BuildConstraint then makes the joints, and the strength methods work on the
 * orientation joint alone, so they need a build with spring first. Check reads just the poses and
 * works without joints.
 */
#include "Physics/BulletPhysicsConstraintBallSpringHelper.h"

#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletConnectionJoints.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitUniverse.h"
#include "Physics/Tolerances.h"

#include <algorithm>

namespace VARO {

struct BulletPhysicsConstraintBallSpringHelper::Frames
{
    // Index 0 is the first element's side, index 1 the second's, each in that element's local
    // space.
    Vector3 axis[2];
    Vector3 zeroDirection[2];
    Vector3 point[2];
};

namespace {

using Frames = BulletPhysicsConstraintBallSpringHelper::Frames;

// BuildConstraint locks these three on the orientation joint, and SetTurnSpring later frees them
// for springs.
constexpr int turns[3] = {KitJointCoordinate::AboutAxis, KitJointCoordinate::AboutZero,
                          KitJointCoordinate::AboutNormal};
constexpr int moves[3] = {KitJointCoordinate::AlongAxis, KitJointCoordinate::AlongZero,
                          KitJointCoordinate::AlongNormal};

Frames PresentFramesOf(const BaseBrickPhysicsConnectionHelper& source)
{
    Frames frames;
    for (int side = 0; side < 2; ++side)
        source.GetLocalFrame(side == 0, &frames.axis[side], &frames.zeroDirection[side], &frames.point[side]);
    const Matrix3D first = BaseBrickPhysicsRigidElement::PoseOf(source.GetFirstElement());
    const Matrix3D second = BaseBrickPhysicsRigidElement::PoseOf(source.GetSecondElement());
    // Takes side one's direction out to the world and back into the second body's space, so both
    // frames agree at this moment. If the bodies stand 30 degrees off the source's frames, that
    // turned pose becomes the rest pose. The points stay as the source has them, so a gap between
    // them still counts in Check.
    frames.axis[1] = frames.axis[0].GetRotated(first).GetUnrotated(second);
    frames.zeroDirection[1] = frames.zeroDirection[0].GetRotated(first).GetUnrotated(second);
    return frames;
}

} // namespace

const BulletPhysicsConstraintBallSpringHelper::Row&
BulletPhysicsConstraintBallSpringHelper::GetStrengths(u32 kind)
{
    // Any kind other than 1 gets the first row.
    static const Row rows[2] = {{500.0f, 1000.0f, 100000.0f, 1000.0f}, {1000.0f, 1000.0f, 1000.0f, 1000.0f}};
    return rows[kind == 1 ? 1 : 0];
}

BulletPhysicsConstraintBallSpringHelper::BulletPhysicsConstraintBallSpringHelper(
    u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring)
    : BulletPhysicsConstraintBallSpringHelper(kind, source, spring, PresentFramesOf(*source))
{
}

// Takes the frames ready-made because the base constructor needs all six vectors at once.
BulletPhysicsConstraintBallSpringHelper::BulletPhysicsConstraintBallSpringHelper(
    u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring, const Frames& frames)
    : BulletPhysicsConstraintSpringHelper(kind, source, spring, frames.axis[0], frames.zeroDirection[0],
                                          frames.point[0], frames.axis[1], frames.zeroDirection[1],
                                          frames.point[1])
{
}

BulletPhysicsConstraintBallSpringHelper::~BulletPhysicsConstraintBallSpringHelper()
{
    DestroyConstraint();
}

BaseBrickPhysicsConnectionHelper* BulletPhysicsConstraintBallSpringHelper::GetConstraintOwner() const
{
    return point ? static_cast<BaseBrickPhysicsConnectionHelper*>(point->GetUserData()) : nullptr;
}

// Starts by removing earlier joints, so it can be called again. If the universe or either body is
// missing it returns false and leaves no joint behind.
bool BulletPhysicsConstraintBallSpringHelper::BuildConstraint()
{
    DestroyConstraint();
    KitUniverse* universe = BulletConnectionJoints::UniverseOf(*this);
    KitPart* firstPart = BulletConnectionJoints::BodyOf(GetFirstElement());
    KitPart* secondPart = BulletConnectionJoints::BodyOf(GetSecondElement());
    if (!universe || !firstPart || !secondPart)
        return false;
    const KitJointFrame firstFrame = BulletConnectionJoints::FrameOf(*this, true);
    const KitJointFrame secondFrame = BulletConnectionJoints::FrameOf(*this, false);
    point = KitJoint::MakeSixWay(*firstPart, firstFrame, *secondPart, secondFrame);
    point->SetForceLimit(BulletConnectionJoints::maximumForce);
    for (int coordinate : moves)
        point->SetLocked(coordinate);
    // Cast to the base before it becomes an untyped pointer, because GetConstraintOwner casts it
    // back to exactly that type.
    point->SetUserData(static_cast<BaseBrickPhysicsConnectionHelper*>(this));
    universe->AddJoint(*point);

    turnStiffness = turnDamping = 0.0;
    maximumTorque = 0.0;
    if (!IsSpring())
        return true;
    // A joint of its own, so that the torque cap does not limit the force that keeps the points
    // together. It starts locked, for kind 0 with a cap of 500 * 1e-4 = 0.05.
    orientation = KitJoint::MakeSixWay(*firstPart, firstFrame, *secondPart, secondFrame);
    for (int coordinate : turns)
        orientation->SetLocked(coordinate);
    universe->AddJoint(*orientation);
    SetMaximumTorque(GetStrengths(GetKind()).base);
    return true;
}

void BulletPhysicsConstraintBallSpringHelper::DestroyConstraint()
{
    orientation.reset();
    point.reset();
}

double BulletPhysicsConstraintBallSpringHelper::GetPointForce() const
{
    return point ? point->GetForceLimit() : 0.0;
}

void BulletPhysicsConstraintBallSpringHelper::SetMaximumTorque(double torque)
{
    // Kept in the units of the table; the scale is applied just where the value goes to the joint.
    maximumTorque = torque;
    if (orientation)
        orientation->SetForceLimit(torque * kitStrengthScale);
}

void BulletPhysicsConstraintBallSpringHelper::SetTurnSpring(double stiffness, double damping)
{
    turnStiffness = stiffness;
    turnDamping = damping;
    if (!orientation)
        return;
    for (int coordinate : turns)
    {
        // The lock from the build has to give way before a spring can act. The rest position 0 is
        // the orientation at construction, since the frames were made to agree there. The torque
        // cap stays as it was.
        orientation->SetFree(coordinate);
        orientation->SetSpring(coordinate, stiffness * kitStrengthScale, damping * kitStrengthScale, 0.0);
    }
}

void BulletPhysicsConstraintBallSpringHelper::Stiffen()
{
    if (orientation)
        SetMaximumTorque(std::min(maximumTorque * 1.5, static_cast<double>(GetStrengths(GetKind()).base)));
}

void BulletPhysicsConstraintBallSpringHelper::Soften()
{
    if (orientation)
        SetMaximumTorque(std::max(maximumTorque * 0.5, static_cast<double>(GetStrengths(GetKind()).soft)));
}

// Replaces the lock by a spring with a tenth of its stiffness as damping: 500 and 50 for kind 0.
void BulletPhysicsConstraintBallSpringHelper::ResetStrength()
{
    if (!orientation)
        return;
    const double base = GetStrengths(GetKind()).base;
    SetTurnSpring(base, base * 0.1);
}

float BulletPhysicsConstraintBallSpringHelper::GetAlignment() const
{
    const Matrix3D first = BaseBrickPhysicsRigidElement::PoseOf(GetFirstElement());
    const Matrix3D second = BaseBrickPhysicsRigidElement::PoseOf(GetSecondElement());
    Vector3 firstAxis, firstZero, secondAxis, secondZero;
    GetLocalFrame(true, &firstAxis, &firstZero, nullptr);
    GetLocalFrame(false, &secondAxis, &secondZero, nullptr);
    // The third axes of the two frames, measured in the first's own frame, always agree.
    const Vector3 third = Cross(firstAxis, firstZero);
    // With unit, perpendicular directions the last term is 1, so a quarter turn about the axis
    // gives (0 + 1 + 1) / 3 plus nothing from the zero directions, about 0.667, and the result
    // never falls below -1/3.
    return (Dot(firstAxis.GetRotated(first), secondAxis.GetRotated(second)) +
            Dot(firstZero.GetRotated(first), secondZero.GetRotated(second)) + Dot(third, third)) /
           3.0f;
}

void BulletPhysicsConstraintBallSpringHelper::UpdateStrength()
{
    if (!orientation)
        return;
    const Row& row = GetStrengths(GetKind());
    // A turn about the axis alone passes up to about 8.9 degrees, where (1 + 0.988 + 1) / 3 =
    // 0.996. Kind 0 then gets stiffness 100000 and damping 2000000, otherwise 1000 for both. For
    // kind 1 the stiffness is 1000 either way and just the damping differs.
    if (GetAlignment() > 0.996f)
        SetTurnSpring(row.aligned, 20.0 * row.aligned);
    else
        SetTurnSpring(row.misaligned, row.misaligned);
}

u32 BulletPhysicsConstraintBallSpringHelper::Check(const Tolerances& tolerances)
{
    Vector3 firstPoint, secondPoint;
    GetLocalFrame(true, nullptr, nullptr, &firstPoint);
    GetLocalFrame(false, nullptr, nullptr, &secondPoint);
    const float d = DistanceSquared(firstPoint * BaseBrickPhysicsRigidElement::PoseOf(GetFirstElement()),
                                    secondPoint * BaseBrickPhysicsRigidElement::PoseOf(GetSecondElement()));
    // The limits are squared distances, like d. The tighter result is tested first, since a
    // distance within both limits would otherwise be reported as near.
    if (d < tolerances.dist2Done)
    {
        SetMissCount(0);
        return JointCheck::Fulfilled;
    }
    if (d < tolerances.dist2Near)
    {
        SetMissCount(0);
        return JointCheck::Near;
    }
    return Miss(tolerances.maxMisses);
}

} // namespace VARO
