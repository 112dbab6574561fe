/*
 * Keeps a joint's kit constraints in step with its attributes and measures how well the joint
 * holds. Adding or removing attributes destroys the constraints at once and marks the connection
 * pending with its scene; they come back when BuildConstraint runs. CheckJoint compares the poses
 * of both bodies against two grades of tolerance and keeps a miss count across calls, so its
 * result can depend on earlier checks.
 */
#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Physics/BulletConnectionJoints.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "Physics/Kit/KitJoint.h"
#include "Physics/Tolerances.h"

#include <cmath>

namespace VARO {

// What the hinge, ball and slide hinge on the kit share: their kit constraints, rebuilt
// at the scene's flush after every change of attributes or elements, and the check of how
// well the joint holds.
template <class Base, BulletJointKind Kind> class BulletPhysicsJointConnection : public Base
{
public:
    using Base::Base;

    u32 AddAttributes(const ConnectionFieldAttributes& attributes) override
    {
        DestroyConstraint();
        MarkPending();
        return joints.Add(attributes);
    }
    void RemoveAttributes(u32 key) override
    {
        DestroyConstraint();
        MarkPending();
        joints.Remove(key);
    }
    bool BuildConstraint() override { return joints.Build(Kind, *this); }
    void DestroyConstraint() override { joints.Destroy(); }
    void Reconnect(BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis,
                   const Vector3& firstZeroDirection, const Vector3& firstPoint,
                   BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                   const Vector3& secondZeroDirection, const Vector3& secondPoint) override
    {
        // The constraints were built for the old elements and frames, so they go before those
        // change.
        DestroyConstraint();
        Base::Reconnect(first, firstAxis, firstZeroDirection, firstPoint, second, secondAxis,
                        secondZeroDirection, secondPoint);
    }

    bool HasConstraint() const override { return joints.HasConstraint(); }
    bool HasSpring() const override { return joints.HasSpring(); }
    // The connection the kit constraint names as its owner; none without a constraint.
    BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const override;
    const BulletConnectionJoints& GetJoints() const { return joints; }

protected:
    // Registers with the scene once: a connection already pending is not marked again, and one
    // without a scene is left unmarked.
    void MarkPending()
    {
        BaseBrickPhysicsScene* scene = this->GetHelperScene();
        if (this->IsPending() || !scene)
            return;
        scene->MarkHelperDirty(this);
        this->SetPending(true);
    }

    // From the bodies' present poses: the joint points must meet and, for a hinge, the
    // axes stay parallel.
    u32 CheckJoint(const Tolerances& tolerances, bool axesToo)
    {
        Matrix3D firstPose, secondPose;
        this->GetFirstElement()->ReadTransformation(&firstPose);
        this->GetSecondElement()->ReadTransformation(&secondPose);
        Vector3 firstAxis, firstPoint, secondAxis, secondPoint;
        this->GetLocalFrame(true, &firstAxis, nullptr, &firstPoint);
        this->GetLocalFrame(false, &secondAxis, nullptr, &secondPoint);
        // Both points are brought into the same space and compared by squared distance, so the
        // distance tolerances are squares as well.
        const float distance2 = DistanceSquared(firstPoint * firstPose, secondPoint * secondPose);
        // The absolute value lets opposite axes count as parallel; a joint that ignores axes takes
        // the neutral 1.0.
        const float alignment =
            axesToo ? std::fabs(Dot(firstAxis.GetRotated(firstPose), secondAxis.GetRotated(secondPose)))
                    : 1.0f;
        if (distance2 < tolerances.dist2Done && (!axesToo || alignment > tolerances.dotDone))
        {
            this->SetMissCount(0);
            return JointCheck::Fulfilled;
        }
        if (distance2 < tolerances.dist2Near && (!axesToo || alignment > tolerances.dotNear))
        {
            this->SetMissCount(0);
            return JointCheck::Near;
        }
        // Only misses in a row count, since both better results above reset the count. With
        // maxMisses at 3, the first and second misses still give Near and the third gives Failed.
        this->SetMissCount(this->GetMissCount() + 1);
        return this->GetMissCount() < tolerances.maxMisses ? JointCheck::Near : JointCheck::Failed;
    }

    BulletConnectionJoints joints;
};

template <class Base, BulletJointKind Kind>
BaseBrickPhysicsConnectionHelper* BulletPhysicsJointConnection<Base, Kind>::GetConstraintOwner() const
{
    // The user data is a void pointer, so it must have been stored as exactly this helper type for
    // the cast to be valid.
    KitJoint* main = joints.GetMain();
    return main ? static_cast<BaseBrickPhysicsConnectionHelper*>(main->GetUserData()) : nullptr;
}

} // namespace VARO
