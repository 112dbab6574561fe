/*
 * Builds and steers the Bullet constraint that ties two parts together, either a six-way joint or
 * a cone. Setters turn the kit's coordinates into Bullet's, flipping the sign of turns, then store
 * the setting or pass it to the live constraint. GetConstraint makes the constraint on first need
 * and replays what was stored: limits first, then drives in the order given. Readers flip turns
 * back on the way out. Both parts list the joint, and ForgetParts undoes that link when the joint
 * or one of the parts dies.
 */
#include "Physics/Kit/KitJoint.h"

#include "Physics/Kit/KitPart.h"
#include "Physics/Kit/KitTransformConversion.h"
#include "Physics/Kit/KitUniverse.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace VARO {

namespace {

// x along the axis, y along the zero direction made square to it, z their cross product.
btTransform FrameTransform(const KitJointFrame& frame)
{
    // For axis (0,0,2) and zero direction (1,0,5), x becomes (0,0,1), y loses its 5 along x and
    // becomes (1,0,0), and z comes out as (0,1,0).
    btVector3 x = ToBulletVector(frame.axis);
    if (x.length2() == 0.0)
        x = btVector3(1, 0, 0);
    x.normalize();
    btVector3 y = ToBulletVector(frame.zeroDirection);
    y -= x * x.dot(y);
    // A zero direction along the axis, or none (a free joint's zero frames): any square one.
    if (y.length2() < 1e-20)
    {
        btVector3 z;
        btPlaneSpace1(x, y, z);
    }
    y.normalize();
    const btVector3 z = x.cross(y);
    // Bullet takes the matrix row by row, so x, y and z end up as its columns.
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, ToBulletVector(frame.point));
}

// Bullet measures the turns of the six-way joint the other way round from the kit.
bool IsTurn(int coordinate)
{
    return coordinate >= KitJointCoordinate::AboutAxis;
}

} // namespace

// Caps every equation's impulse at the joint's force limit over one step.
class KitJoint::CappedSixWay : public btGeneric6DofSpring2Constraint
{
public:
    CappedSixWay(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                 const double* limit)
        : btGeneric6DofSpring2Constraint(a, b, frameA, frameB, RO_XYZ), forceLimit(limit)
    {
    }

    // The solver asks for the row count before it asks for the rows; keeping it lets getInfo2
    // touch just the rows Bullet filled.
    void getInfo1(btConstraintInfo1* info) override
    {
        btGeneric6DofSpring2Constraint::getInfo1(info);
        rows = info->m_numConstraintRows;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        btGeneric6DofSpring2Constraint::getInfo2(info);
        // fps is the inverse of the step, so this is force times time: a limit of 600 at 60 steps
        // a second allows an impulse of 10 per row.
        const btScalar cap = *forceLimit / info->fps;
        for (int row = 0; row < rows; ++row)
        {
            const int at = row * info->rowskip;
            // The bounds are only narrowed, so a weaker motor's bound or the zero bound of a
            // one-sided stop stays in force.
            info->m_lowerLimit[at] = std::max(info->m_lowerLimit[at], -cap);
            info->m_upperLimit[at] = std::min(info->m_upperLimit[at], cap);
        }
    }

private:
    // Points at the joint's own field, so a new force limit counts from the next getInfo2 without
    // touching the constraint.
    const double* forceLimit;
    int rows = 0;
};

// Starts at zero because btJointFeedback leaves its vectors unset, and a joint that is made but
// not yet solved must report no force.
struct KitJoint::Feedback : btJointFeedback
{
    Feedback()
    {
        m_appliedForceBodyA.setZero();
        m_appliedTorqueBodyA.setZero();
        m_appliedForceBodyB.setZero();
        m_appliedTorqueBodyB.setZero();
    }
};

KitJoint::KitJoint(Kind jointKind, KitPart& firstPart, KitPart& secondPart, const KitJointFrame& firstFrame,
                   const KitJointFrame& secondFrame)
    : first(&firstPart), second(&secondPart), frames{firstFrame, secondFrame}, kind(jointKind)
{
    first->joints.push_back(this);
    second->joints.push_back(this);
}

std::unique_ptr<KitJoint> KitJoint::MakeSixWay(KitPart& firstPart, const KitJointFrame& firstFrame,
                                               KitPart& secondPart, const KitJointFrame& secondFrame)
{
    return std::unique_ptr<KitJoint>(new KitJoint(Kind::SixWay, firstPart, secondPart, firstFrame, secondFrame));
}

std::unique_ptr<KitJoint> KitJoint::MakeCone(KitPart& firstPart, const KitJointFrame& firstFrame,
                                             KitPart& secondPart, const KitJointFrame& secondFrame,
                                             double coneAngle)
{
    std::unique_ptr<KitJoint> joint(new KitJoint(Kind::Cone, firstPart, secondPart, firstFrame, secondFrame));
    joint->coneAngle = coneAngle;
    return joint;
}

KitJoint::~KitJoint()
{
    ForgetParts();
}

// Leaves the universe first, while both bodies are still there for Bullet to unhook, then the
// lists of both parts. Clearing the pointers makes a second call, such as the destructor's after a
// part has died, pass over the parts.
void KitJoint::ForgetParts()
{
    if (universe)
        universe->RemoveJoint(*this);
    for (KitPart* part : {first, second})
        if (part)
            std::erase(part->joints, this);
    first = second = nullptr;
}

btTypedConstraint* KitJoint::GetConstraint() const
{
    if (!constraint && first)
        MakeConstraint();
    return constraint.get();
}

void KitJoint::MakeConstraint() const
{
    // The constraint keeps a bare pointer to the feedback, which therefore has to live as long; as
    // a member declared earlier, it is destroyed later.
    feedback = std::make_unique<Feedback>();
    if (kind == Kind::SixWay)
    {
        MakeSixWayConstraint();
    }
    else
    {
        auto cone = std::make_unique<btConeTwistConstraint>(*first->GetBody(), *second->GetBody(),
                                                            FrameTransform(frames[0]), FrameTransform(frames[1]));
        // Twist stays free: the cone only bounds how far the axes part.
        cone->setLimit(coneAngle, coneAngle, SIMD_PI);
        constraint = std::move(cone);
    }
    constraint->setJointFeedback(feedback.get());
    constraint->enableFeedback(true);
}

void KitJoint::MakeSixWayConstraint() const
{
    auto made = std::make_unique<CappedSixWay>(*first->GetBody(), *second->GetBody(), FrameTransform(frames[0]),
                                               FrameTransform(frames[1]), &forceLimit);
    // Set before the loops below, which reach the constraint through it.
    sixWay = made.get();
    constraint = std::move(made);
    for (int coordinate = 0; coordinate < 6; ++coordinate)
        ApplyLimits(coordinate);
    for (const Drive& drive : drives)
        ApplyDrive(drive);
    // From now on every setting goes straight to Bullet.
    std::vector<Drive>().swap(drives);
}

void KitJoint::ApplyLimits(int coordinate) const
{
    sixWay->setLimit(coordinate, limits[coordinate][0], limits[coordinate][1]);
}

void KitJoint::ApplyDrive(const Drive& drive) const
{
    const int coordinate = drive.coordinate;
    const double* values = drive.values;
    switch (drive.setting)
    {
    case Drive::Setting::Spring:
        sixWay->enableSpring(coordinate, true);
        sixWay->setStiffness(coordinate, values[0]);
        sixWay->setDamping(coordinate, values[1]);
        sixWay->setEquilibriumPoint(coordinate, values[2]);
        break;
    case Drive::Setting::Motor:
        sixWay->enableMotor(coordinate, values[1] > 0.0);
        // Clears what an earlier servo setting left behind; the motor would otherwise still stop
        // at the old target.
        sixWay->setServo(coordinate, false);
        sixWay->setTargetVelocity(coordinate, values[0]);
        sixWay->setMaxMotorForce(coordinate, values[1]);
        break;
    case Drive::Setting::Servo:
        sixWay->enableMotor(coordinate, true);
        sixWay->setServo(coordinate, true);
        sixWay->setServoTarget(coordinate, values[0]);
        sixWay->setTargetVelocity(coordinate, values[1]);
        sixWay->setMaxMotorForce(coordinate, values[2]);
        break;
    }
}

void KitJoint::SetDrive(Drive::Setting setting, int coordinate, double firstValue, double secondValue,
                        double thirdValue)
{
    if (kind != Kind::SixWay)
        return;
    const Drive drive{setting, static_cast<u8>(coordinate), {firstValue, secondValue, thirdValue}};
    if (sixWay)
        ApplyDrive(drive);
    else
        drives.push_back(drive);
}

void KitJoint::SetFree(int coordinate)
{
    StoreLimits(coordinate, 1.0, -1.0);
}

void KitJoint::SetLocked(int coordinate)
{
    // Equal limits lock the coordinate at 0, where the two frames coincide; 0 needs no sign flip
    // for a turn.
    StoreLimits(coordinate, 0.0, 0.0);
}

void KitJoint::SetLimits(int coordinate, double lower, double upper)
{
    // Negating a range also swaps its ends: turn limits of -0.2 and 1.0 are stored as -1.0 and
    // 0.2.
    if (IsTurn(coordinate))
        StoreLimits(coordinate, -upper, -lower);
    else
        StoreLimits(coordinate, lower, upper);
}

void KitJoint::StoreLimits(int coordinate, double lower, double upper)
{
    if (kind != Kind::SixWay)
        return;
    limits[coordinate][0] = lower;
    limits[coordinate][1] = upper;
    if (sixWay)
        ApplyLimits(coordinate);
}

void KitJoint::SetSpring(int coordinate, double stiffness, double damping, double position)
{
    SetDrive(Drive::Setting::Spring, coordinate, stiffness, damping, IsTurn(coordinate) ? -position : position);
}

void KitJoint::SetMotor(int coordinate, double velocity, double maxForce)
{
    SetDrive(Drive::Setting::Motor, coordinate, IsTurn(coordinate) ? -velocity : velocity, maxForce, 0.0);
}

void KitJoint::SetServo(int coordinate, double position, double velocity, double maxForce)
{
    // The speed goes in without its sign, as Bullet's servo picks the direction from where the
    // target lies.
    SetDrive(Drive::Setting::Servo, coordinate, IsTurn(coordinate) ? -position : position, std::fabs(velocity),
             maxForce);
}

double KitJoint::GetMotorVelocity(int coordinate) const
{
    if (kind != Kind::SixWay || !GetConstraint())
        return 0.0;
    const double velocity = IsTurn(coordinate)
                                ? sixWay->getRotationalLimitMotor(coordinate - 3)->m_targetVelocity
                                : sixWay->getTranslationalLimitMotor()->m_targetVelocity[coordinate];
    return IsTurn(coordinate) ? -velocity : velocity;
}

// Gives the axis and zero direction as the joint received them, rotated but neither normalized nor
// made square. Any index but 0 means the second part. Once the parts are gone, the frame comes
// back in its local coordinates.
void KitJoint::GetWorldFrame(int index, double point[3], double axis[3], double zeroDirection[3]) const
{
    const KitPart* part = GetPart(index);
    const KitJointFrame& frame = frames[index == 0 ? 0 : 1];
    const btTransform pose = part ? part->GetBody()->getWorldTransform() : btTransform::getIdentity();
    const btVector3 worldPoint = pose * ToBulletVector(frame.point);
    const btVector3 worldAxis = pose.getBasis() * ToBulletVector(frame.axis);
    const btVector3 worldZero = pose.getBasis() * ToBulletVector(frame.zeroDirection);
    for (int i = 0; i < 3; ++i)
    {
        point[i] = worldPoint[i];
        axis[i] = worldAxis[i];
        zeroDirection[i] = worldZero[i];
    }
}

void KitJoint::GetFeedback(double force[3], double torque[3]) const
{
    // A joint that has not been made has never pushed.
    for (int i = 0; i < 3; ++i)
    {
        force[i] = feedback ? feedback->m_appliedForceBodyA[i] : 0.0;
        torque[i] = feedback ? feedback->m_appliedTorqueBodyA[i] : 0.0;
    }
}

void KitJoint::SetForceLimit(double limit)
{
    forceLimit = limit;
}

double KitJoint::GetPosition(int coordinate) const
{
    // The constraint can outlast the joint's hold on its parts, and calculateTransforms reads both
    // bodies, so the parts are checked too.
    if (kind != Kind::SixWay || !first || !GetConstraint())
        return 0.0;
    // Works from the bodies' present poses; the values Bullet keeps date from its last
    // calculation, and a part may have been moved since.
    sixWay->calculateTransforms();
    return IsTurn(coordinate) ? -sixWay->getAngle(coordinate - 3)
                              : sixWay->getRelativePivotPosition(coordinate);
}

} // namespace VARO
