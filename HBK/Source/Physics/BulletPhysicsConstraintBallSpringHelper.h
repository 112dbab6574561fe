#pragma once

#include "Physics/BulletPhysicsConstraintSpringHelper.h"

#include <memory>

namespace VARO {

class KitJoint;

// Mirrors a ball joint: the joint points stay together with full force, and the two
// elements keep the orientation they had when the mirror was made against springs whose
// strength the solver adjusts. Without spring the ball turns freely: on Bullet even a weak
// hold of the orientation keeps the driving joint from reaching its angle.
class BulletPhysicsConstraintBallSpringHelper : public BulletPhysicsConstraintSpringHelper
{
public:
    // Strengths by kind: base, soft, aligned, misaligned.
    struct Row
    {
        float base;
        float soft;
        float aligned;
        float misaligned;
    };
    static const Row& GetStrengths(u32 kind);

    BulletPhysicsConstraintBallSpringHelper(u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring);
    ~BulletPhysicsConstraintBallSpringHelper() override;

    u32 GetHelperType() override { return 5; }
    BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const override;
    bool HasConstraint() const override { return point != nullptr; }
    bool HasSpring() const override { return false; }
    u32 Check(const Tolerances& tolerances) override;
    bool BuildConstraint() override;
    void DestroyConstraint() override;

    void Stiffen() override;
    void Soften() override;
    void ResetStrength() override;
    void UpdateStrength() override;

    // How well the two joint frames agree from the bodies' present poses: 1 when aligned.
    float GetAlignment() const;
    double GetMaximumTorque() const { return maximumTorque; }
    double GetTurnStiffness() const { return turnStiffness; }
    double GetTurnDamping() const { return turnDamping; }
    double GetPointForce() const;

    // The source's frames with side two's axis and zero direction turned to side one's as
    // the bodies stand now.
    struct Frames;

private:
    BulletPhysicsConstraintBallSpringHelper(u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring,
                                            const Frames& frames);
    void SetMaximumTorque(double torque);
    void SetTurnSpring(double stiffness, double damping);

    // Holds the points together.
    std::unique_ptr<KitJoint> point;
    // Holds the orientation, with at most the maximum torque.
    std::unique_ptr<KitJoint> orientation;
    double maximumTorque = 0.0;
    double turnStiffness = 0.0;
    double turnDamping = 0.0;
};

} // namespace VARO
