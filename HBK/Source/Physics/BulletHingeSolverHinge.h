#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationCallback.h"

#include <memory>

namespace VARO {

class BulletPhysicsConstraintSpringHelper;
class BulletPhysicsScene;
class KitJoint;

// The joint that drives one simulated turn: a hinge between the turned connection's two
// elements whose frame puts the requested angle at zero, with a motor that turns it there
// and a lock that holds it once it arrives. It lives for one turn.
class BulletHingeSolverHinge : public BaseBrickPhysicsConnectionHelper,
                               public BaseBrickPhysicsSimulationCallback,
                               public Object
{
public:
    static constexpr u32 type = 7;
    // Radians per second.
    static constexpr float defaultSpeed = 2.0f;
    static constexpr double motorForce = 1e7;

    BulletHingeSolverHinge(BulletPhysicsScene* scene, BaseBrickPhysicsRigidElement* first,
                           const Vector3& firstAxis, const Vector3& firstZeroDirection,
                           const Vector3& firstPoint, BaseBrickPhysicsRigidElement* second,
                           const Vector3& secondAxis, const Vector3& secondZeroDirection,
                           const Vector3& secondPoint,
                           BasicArray<BulletPhysicsConstraintSpringHelper*>* mirrors);
    ~BulletHingeSolverHinge() override;

    u32 GetHelperType() override { return type; }
    BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const override;
    bool HasConstraint() const override { return joint != nullptr; }
    bool HasSpring() const override { return false; }
    // 0 once the remaining angle is below 0.001, else 1; never failed. Locks the joint when
    // one more step would carry it past zero.
    u32 Check(const Tolerances& tolerances) override;
    bool BuildConstraint() override;
    void DestroyConstraint() override;

    // The per-step drive: every mirror's strength follows its bend.
    bool UpdateMirrors();
    void Start() {}
    void Stop(bool* /*accept*/) {}

    // The angle still to turn, as the kit sees it.
    double GetRemainingAngle() const;
    double GetMotorVelocity() const;
    bool IsLocked() const { return locked; }
    float GetSpeed() const { return speed; }

private:
    BulletPhysicsScene* scene;
    std::unique_ptr<KitJoint> joint;
    float speed = defaultSpeed;
    bool locked = false;
    BasicArray<BulletPhysicsConstraintSpringHelper*>* mirrors;
};

} // namespace VARO
