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

    void getInfo1(btConstraintInfo1* info) override
    {
        btGeneric6DofSpring2Constraint::getInfo1(info);
        rows = info->m_numConstraintRows;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        btGeneric6DofSpring2Constraint::getInfo2(info);
        const btScalar cap = *forceLimit / info->fps;
        for (int row = 0; row < rows; ++row)
        {
            const int at = row * info->rowskip;
            info->m_lowerLimit[at] = std::max(info->m_lowerLimit[at], -cap);
            info->m_upperLimit[at] = std::min(info->m_upperLimit[at], cap);
        }
    }

private:
    const double* forceLimit;
    int rows = 0;
};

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

KitJoint::KitJoint(KitPart& firstPart, KitPart& secondPart, const KitJointFrame& firstFrame,
                   const KitJointFrame& secondFrame)
    : first(&firstPart), second(&secondPart), frames{firstFrame, secondFrame},
      feedback(std::make_unique<Feedback>())
{
    first->joints.push_back(this);
    second->joints.push_back(this);
}

std::unique_ptr<KitJoint> KitJoint::MakeSixWay(KitPart& firstPart, const KitJointFrame& firstFrame,
                                               KitPart& secondPart, const KitJointFrame& secondFrame)
{
    std::unique_ptr<KitJoint> joint(new KitJoint(firstPart, secondPart, firstFrame, secondFrame));
    auto made = std::make_unique<CappedSixWay>(*firstPart.GetBody(), *secondPart.GetBody(),
                                               FrameTransform(firstFrame), FrameTransform(secondFrame),
                                               &joint->forceLimit);
    joint->sixWay = made.get();
    joint->constraint = std::move(made);
    joint->constraint->setJointFeedback(joint->feedback.get());
    joint->constraint->enableFeedback(true);
    for (int coordinate = 0; coordinate < 6; ++coordinate)
        joint->SetFree(coordinate);
    return joint;
}

std::unique_ptr<KitJoint> KitJoint::MakeCone(KitPart& firstPart, const KitJointFrame& firstFrame,
                                             KitPart& secondPart, const KitJointFrame& secondFrame,
                                             double coneAngle)
{
    std::unique_ptr<KitJoint> joint(new KitJoint(firstPart, secondPart, firstFrame, secondFrame));
    auto cone = std::make_unique<btConeTwistConstraint>(
        *firstPart.GetBody(), *secondPart.GetBody(), FrameTransform(firstFrame), FrameTransform(secondFrame));
    // Twist stays free: the cone only bounds how far the axes part.
    cone->setLimit(coneAngle, coneAngle, SIMD_PI);
    joint->constraint = std::move(cone);
    joint->constraint->setJointFeedback(joint->feedback.get());
    joint->constraint->enableFeedback(true);
    return joint;
}

KitJoint::~KitJoint()
{
    ForgetParts();
}

void KitJoint::ForgetParts()
{
    if (universe)
        universe->RemoveJoint(*this);
    for (KitPart* part : {first, second})
        if (part)
            std::erase(part->joints, this);
    first = second = nullptr;
}

void KitJoint::SetFree(int coordinate)
{
    if (sixWay)
        sixWay->setLimit(coordinate, 1.0, -1.0);
}

void KitJoint::SetLocked(int coordinate)
{
    if (sixWay)
        sixWay->setLimit(coordinate, 0.0, 0.0);
}

void KitJoint::SetLimits(int coordinate, double lower, double upper)
{
    if (!sixWay)
        return;
    if (IsTurn(coordinate))
        sixWay->setLimit(coordinate, -upper, -lower);
    else
        sixWay->setLimit(coordinate, lower, upper);
}

void KitJoint::SetSpring(int coordinate, double stiffness, double damping, double position)
{
    if (!sixWay)
        return;
    sixWay->enableSpring(coordinate, true);
    sixWay->setStiffness(coordinate, stiffness);
    sixWay->setDamping(coordinate, damping);
    sixWay->setEquilibriumPoint(coordinate, IsTurn(coordinate) ? -position : position);
}

void KitJoint::SetMotor(int coordinate, double velocity, double maxForce)
{
    if (!sixWay)
        return;
    sixWay->enableMotor(coordinate, maxForce > 0.0);
    sixWay->setServo(coordinate, false);
    sixWay->setTargetVelocity(coordinate, IsTurn(coordinate) ? -velocity : velocity);
    sixWay->setMaxMotorForce(coordinate, maxForce);
}

void KitJoint::SetServo(int coordinate, double position, double velocity, double maxForce)
{
    if (!sixWay)
        return;
    sixWay->enableMotor(coordinate, true);
    sixWay->setServo(coordinate, true);
    sixWay->setServoTarget(coordinate, IsTurn(coordinate) ? -position : position);
    sixWay->setTargetVelocity(coordinate, std::fabs(velocity));
    sixWay->setMaxMotorForce(coordinate, maxForce);
}

double KitJoint::GetMotorVelocity(int coordinate) const
{
    if (!sixWay)
        return 0.0;
    const double velocity = IsTurn(coordinate)
                                ? sixWay->getRotationalLimitMotor(coordinate - 3)->m_targetVelocity
                                : sixWay->getTranslationalLimitMotor()->m_targetVelocity[coordinate];
    return IsTurn(coordinate) ? -velocity : velocity;
}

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
    for (int i = 0; i < 3; ++i)
    {
        force[i] = feedback->m_appliedForceBodyA[i];
        torque[i] = feedback->m_appliedTorqueBodyA[i];
    }
}

void KitJoint::SetForceLimit(double limit)
{
    forceLimit = limit;
}

double KitJoint::GetPosition(int coordinate) const
{
    if (!sixWay || !first)
        return 0.0;
    sixWay->calculateTransforms();
    return IsTurn(coordinate) ? -sixWay->getAngle(coordinate - 3)
                              : sixWay->getRelativePivotPosition(coordinate);
}

} // namespace VARO
