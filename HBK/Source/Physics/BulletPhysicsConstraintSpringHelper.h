#pragma once

#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"

namespace VARO {

// A joint that holds a connection's two elements in place of the connection's own while a
// solver runs, with a strength the solver adjusts. Kind 0 (moving together) holds gently,
// kind 1 (turning a hinge) stiffly; without spring the joint turns freely.
class BulletPhysicsConstraintSpringHelper : public BaseBrickPhysicsConnectionHelper
{
public:
    // From the strengths of the tables to Bullet's: our bodies weigh 1 whatever their size,
    // and at full strength the mirrors of a loop would hold it against the driving joint.
    static constexpr double kitStrengthScale = 1e-4;

    BulletPhysicsConstraintSpringHelper(u32 kind, BaseBrickPhysicsConnectionHelper* source, bool spring,
                                        const Vector3& firstAxis, const Vector3& firstZeroDirection,
                                        const Vector3& firstPoint, const Vector3& secondAxis,
                                        const Vector3& secondZeroDirection, const Vector3& secondPoint);

    virtual void Stiffen() = 0;
    virtual void Soften() = 0;
    virtual void ResetStrength() = 0;
    // Strong where the joint is at the pose it was made in, weaker where it is bent.
    virtual void UpdateStrength() = 0;
    // The pose the joint stands in now becomes the one it holds.
    virtual void HoldPresentPose() {}

    u32 GetKind() const { return mirrorKind; }
    bool IsSpring() const { return springOn; }
    BaseBrickPhysicsConnectionHelper* GetSource() const { return sourceConnection; }

protected:
    // Kind 1 holds at full strength however far it is bent.
    bool IsStiffKind() const { return mirrorKind == 1; }
    // Counts a miss of the tolerances; failed once the misses reach the limit.
    u32 Miss(u32 maxMisses);

private:
    u32 mirrorKind;
    bool springOn;
    BaseBrickPhysicsConnectionHelper* sourceConnection;
};

} // namespace VARO
