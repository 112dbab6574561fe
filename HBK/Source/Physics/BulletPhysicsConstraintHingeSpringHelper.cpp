/*
 * Holds two elements on a common axis with a hinge and, when made with spring, adds a second joint
 * that pulls the turn back to a target angle. The constructor takes that target from the present
 * poses, and BuildConstraint makes the joints. Later strength changes go through SetStrength,
 * which turns one value into stiffness, damping and a force cap and does nothing before the hinge
 * exists. The target is stored as minus the measured angle, so each comparison has to flip one of
 * the two.
 */
#include "Physics/BulletPhysicsConstraintHingeSpringHelper.h"

#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletConnectionJoints.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Kit/KitUniverse.h"
#include "Physics/Tolerances.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace VARO {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
// Ten degrees in radians, the single-precision value widened.
constexpr double bendRange = static_cast<double>(0.17453294f);
constexpr float oneDegree = 0.017453292f;

} // namespace

struct BulletPhysicsConstraintHingeSpringHelper::MovedFrames
{
    Vector3 axis[2];
    Vector3 zeroDirection[2];
    Vector3 point[2];
};

namespace {

using MovedFrames = BulletPhysicsConstraintHingeSpringHelper::MovedFrames;

// The source's frames with each point moved one unit along its axis, so that the distance
// of the points also tells how far the axes part.
MovedFrames MovedFramesOf(const BaseBrickPhysicsConnectionHelper& source)
{
    MovedFrames frames;
    for (int side = 0; side < 2; ++side)
    {
        source.GetLocalFrame(side == 0, &frames.axis[side], &frames.zeroDirection[side], &frames.point[side]);
        // With unit axes, a tilt of 0.1 radians between them parts the moved points by about 0.1
        // even when the hinge points coincide, which adds about 0.01 to the squared distance in
        // Check.
        frames.point[side] = frames.point[side] + frames.axis[side] * 1.0f;
    }
    return frames;
}

bool NearlyZero(const Vector3& v)
{
    return std::fabs(v.x) < 1e-5f && std::fabs(v.y) < 1e-5f && std::fabs(v.z) < 1e-5f;
}

} // namespace

const BulletPhysicsConstraintHingeSpringHelper::Row&
BulletPhysicsConstraintHingeSpringHelper::GetRow(u32 kind)
{
    // Any kind other than 1 gets the first row.
    static const Row rows[2] = {{8000.0f, 2000.0f, 160000.0f}, {1000000.0f, 100000.0f, 1000000.0f}};
    return rows[kind == 1 ? 1 : 0];
}

BulletPhysicsConstraintHingeSpringHelper::BulletPhysicsConstraintHingeSpringHelper(
    u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring)
    : BulletPhysicsConstraintHingeSpringHelper(kind, source, spring, MovedFramesOf(*source))
{
}

BulletPhysicsConstraintHingeSpringHelper::BulletPhysicsConstraintHingeSpringHelper(
    u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring, const MovedFrames& frames)
    : BulletPhysicsConstraintSpringHelper(kind, source, spring, frames.axis[0], frames.zeroDirection[0],
                                          frames.point[0], frames.axis[1], frames.zeroDirection[1],
                                          frames.point[1])
{
    // Set in the body because GetAngle reads the local frames, which the base constructor has to
    // store first.
    targetAngle = -GetAngle();
}

BulletPhysicsConstraintHingeSpringHelper::~BulletPhysicsConstraintHingeSpringHelper()
{
    DestroyConstraint();
}

// Measures the turn from the first zero direction to the second in world space, positive when it
// runs right-handed about the first element's axis. With the axis along z, going from x to y gives
// +pi/2.
float BulletPhysicsConstraintHingeSpringHelper::GetAngle() const
{
    const Matrix3D first = BaseBrickPhysicsRigidElement::PoseOf(GetFirstElement());
    const Matrix3D second = BaseBrickPhysicsRigidElement::PoseOf(GetSecondElement());
    Vector3 firstAxis, firstZero, secondZero;
    GetLocalFrame(true, &firstAxis, &firstZero, nullptr);
    GetLocalFrame(false, nullptr, &secondZero, nullptr);
    const Vector3 r1 = firstZero.GetRotated(first);
    const Vector3 r2 = secondZero.GetRotated(second);
    const Vector3 a1 = firstAxis.GetRotated(first);
    const Vector3 c = Cross(r1, r2);
    // Parallel directions leave no cross product to take a sign from: equal ones give 0, opposite
    // ones -pi.
    if (NearlyZero(c))
        return NearlyZero(r1 - r2) ? 0.0f : -pi;
    const float d = Dot(r1, r2);
    // Rounding can push the dot product of unit vectors just past 1 or -1, where acos gives no
    // number. The cut also makes turns below about a quarter of a degree read as 0.
    float angle = d > 0.99999f ? 0.0f : d < -0.99999f ? pi : std::acos(d);
    if (Dot(c, a1) < 0.0f)
        angle = -angle;
    return angle;
}

BaseBrickPhysicsConnectionHelper* BulletPhysicsConstraintHingeSpringHelper::GetConstraintOwner() const
{
    return hinge ? static_cast<BaseBrickPhysicsConnectionHelper*>(hinge->GetUserData()) : nullptr;
}

bool BulletPhysicsConstraintHingeSpringHelper::BuildConstraint()
{
    DestroyConstraint();
    KitUniverse* universe = BulletConnectionJoints::UniverseOf(*this);
    hinge = BulletConnectionJoints::MakeHinge(*this);
    if (!hinge || !universe)
    {
        // A hinge without a universe is dropped too, so that HasConstraint tells the truth after a
        // failed build.
        hinge.reset();
        return false;
    }
    hinge->SetUserData(static_cast<BaseBrickPhysicsConnectionHelper*>(this));
    universe->AddJoint(*hinge);
    if (IsSpring())
    {
        lock = KitJoint::MakeSixWay(*hinge->GetPart(0), BulletConnectionJoints::FrameOf(*this, true),
                                    *hinge->GetPart(1), BulletConnectionJoints::FrameOf(*this, false));
        universe->AddJoint(*lock);
        // Has to follow the making of the lock; before it, SetStrength would record the numbers
        // without setting a spring.
        SetStrength(GetRow(GetKind()).base);
    }
    return true;
}

void BulletPhysicsConstraintHingeSpringHelper::DestroyConstraint()
{
    lock.reset();
    hinge.reset();
}

// Kind 1 uses the value as it is. For kind 0 the value is multiplied by what is left of the
// ten-degree range: 8000 gives about 1396 on target and about 596 when bent by 0.1 radians.
void BulletPhysicsConstraintHingeSpringHelper::SetStrength(float value)
{
    if (!hinge)
        return;
    // The kit measures the turn the other way round from the target angle.
    const double present = -hinge->GetPosition(KitJointCoordinate::AboutAxis);
    double range = 1.0;
    double strength = value;
    if (!IsStiffKind())
    {
        range = bendRange;
        // The floor of 0.01 keeps the spring from vanishing or turning negative once the bend
        // nears or passes ten degrees; 8000 then gives 80.
        strength = value * std::max(range - std::fabs(targetAngle - present), 0.01);
    }
    lockStiffness = strength;
    lockDamping = 0.1 * strength;
    // The cap is the spring's pull at a bend of the full range, so bending further adds no more
    // force.
    lockForce = range * strength;
    if (!lock)
        return;
    // The rest position is negated because the joint counts the turn opposite to the target angle.
    lock->SetSpring(KitJointCoordinate::AboutAxis, lockStiffness * kitStrengthScale,
                    lockDamping * kitStrengthScale, -static_cast<double>(targetAngle));
    lock->SetForceLimit(lockForce * kitStrengthScale);
}

void BulletPhysicsConstraintHingeSpringHelper::Stiffen()
{
    if (hinge)
        SetStrength(std::min(static_cast<float>(lockStiffness * 1.5), GetRow(GetKind()).base));
}

// For kind 1 a first step down from the base goes from 1000000 to 500000, and the steps end at
// 100000.
void BulletPhysicsConstraintHingeSpringHelper::Soften()
{
    if (hinge)
        SetStrength(std::max(static_cast<float>(lockStiffness * 0.5), GetRow(GetKind()).soft));
}

void BulletPhysicsConstraintHingeSpringHelper::ResetStrength()
{
    if (hinge)
        SetStrength(GetRow(GetKind()).base);
}

void BulletPhysicsConstraintHingeSpringHelper::UpdateStrength()
{
    if (!hinge)
        return;
    const float angle = GetAngle();
    const Row& row = GetRow(GetKind());
    // Both terms carry the flipped sign, so this is the turn since the target was taken. Made at
    // 0.5, the target is -0.5: at 0.51 the difference of 0.01 is within a degree and picks the
    // on-target strength, at 0.53 the soft one.
    SetStrength(std::fabs(-angle - targetAngle) < oneDegree ? row.onTarget : row.soft);
}

void BulletPhysicsConstraintHingeSpringHelper::HoldPresentPose()
{
    // The target has to change first, because ResetStrength measures the bend against it. Without
    // a hinge the new target is still kept for a later build.
    targetAngle = -GetAngle();
    ResetStrength();
}

u32 BulletPhysicsConstraintHingeSpringHelper::Check(const Tolerances& tolerances)
{
    const Matrix3D first = BaseBrickPhysicsRigidElement::PoseOf(GetFirstElement());
    const Matrix3D second = BaseBrickPhysicsRigidElement::PoseOf(GetSecondElement());
    Vector3 firstAxis, firstPoint, secondAxis, secondPoint;
    GetLocalFrame(true, &firstAxis, nullptr, &firstPoint);
    GetLocalFrame(false, &secondAxis, nullptr, &secondPoint);
    // The absolute value lets opposite axes pass this test, but their moved points then lie two
    // units apart when the hinge points meet, so the distance test still tells them apart.
    const float c = std::fabs(Dot(firstAxis.GetRotated(first), secondAxis.GetRotated(second)));
    const float d = DistanceSquared(firstPoint * first, secondPoint * second);
    if (c > tolerances.dotDone && d < tolerances.dist2Done)
    {
        SetMissCount(0);
        return JointCheck::Fulfilled;
    }
    if (c > tolerances.dotNear && d < tolerances.dist2Near)
    {
        SetMissCount(0);
        return JointCheck::Near;
    }
    // Reached when either the axes or the points are outside the near limits; one good check sets
    // the count back to zero.
    return Miss(tolerances.maxMisses);
}

} // namespace VARO
