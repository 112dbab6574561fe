#pragma once

#include "Physics/BulletPhysicsConstraintSpringHelper.h"

#include <memory>

namespace VARO {

class KitJoint;

// Mirrors a hinge: the same axis through the same point, its turn held at the angle it had
// when the mirror was made by a spring that weakens as the hinge bends away from it.
class BulletPhysicsConstraintHingeSpringHelper : public BulletPhysicsConstraintSpringHelper
{
public:
    // Strengths by kind: base, soft, on target.
    struct Row
    {
        float base;
        float soft;
        float onTarget;
    };
    static const Row& GetRow(u32 kind);

    BulletPhysicsConstraintHingeSpringHelper(u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring);
    ~BulletPhysicsConstraintHingeSpringHelper() override;

    u32 GetHelperType() override { return 1; }
    BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const override;
    bool HasConstraint() const override { return hinge != nullptr; }
    // Its own spring is not a connection's spring.
    bool HasSpring() const override { return false; }
    u32 Check(const Tolerances& tolerances) override;
    bool BuildConstraint() override;
    void DestroyConstraint() override;

    void Stiffen() override;
    void Soften() override;
    void ResetStrength() override;
    void UpdateStrength() override;
    void HoldPresentPose() override;
    // v scaled down as the hinge bends away from its angle (kind 0 only).
    void SetStrength(float value);

    // The signed angle of the hinge from the bodies' present poses.
    float GetAngle() const;
    // Minus the angle at creation, or when it was last told to hold its pose.
    float GetTargetAngle() const { return targetAngle; }
    double GetLockStiffness() const { return lockStiffness; }
    double GetLockDamping() const { return lockDamping; }
    double GetLockForce() const { return lockForce; }

    // The source's frames with each point moved one unit along its axis.
    struct MovedFrames;

private:
    BulletPhysicsConstraintHingeSpringHelper(u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring,
                                             const MovedFrames& frames);

    std::unique_ptr<KitJoint> hinge;
    // The spring on the turn, a joint of its own so that its force cap leaves the hinge
    // itself rigid.
    std::unique_ptr<KitJoint> lock;
    float targetAngle;
    double lockStiffness = 0.0;
    double lockDamping = 0.0;
    double lockForce = 0.0;
};

} // namespace VARO
