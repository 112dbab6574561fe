#pragma once

#include "Base/BasicArray.h"
#include "Base/Object.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsSimulationCallback.h"
#include "PhysicsInterfaces/PhysicsGeometryIdentifier.h"

#include <memory>

namespace VARO {

class BulletPhysicsConstraintSpringHelper;
class BulletPhysicsScene;
class KitJoint;
class PhysicsCollisionCallback;

// The joint a move-together closes: first a spring that pulls the two points together
// with a small force ceiling, then, once they are closer than 0.1, a hinge whose hold on
// the axes stiffens by a tenth every step.
class BulletMoveTogetherHinge : public BaseBrickPhysicsConnectionHelper,
                                public BaseBrickPhysicsSimulationCallback,
                                public Object
{
public:
    static constexpr u32 type = 7;
    static constexpr float lockDistance = 0.1f;
    static constexpr float defaultTravel = 2.0f;
    static constexpr double lockedStiffness = 0.1;
    static constexpr double stiffening = 1.1;

    // Fields that connect only at quarter turns about the axes (grids) give their first grid
    // axes: the hinge then closes at the quarter turn nearest to where the points met.
    // Without, it keeps the angle it came with.
    BulletMoveTogetherHinge(BulletPhysicsScene* scene, BaseBrickPhysicsRigidElement* first,
                            const Vector3& firstAxis, const Vector3& firstPoint,
                            BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
                            const Vector3& secondPoint, PhysicsCollisionCallback* collisions,
                            const PhysicsGeometryIdentifier* shapes, s32 shapeCount,
                            BasicArray<BulletPhysicsConstraintSpringHelper*>* mirrors,
                            const Vector3& firstGridAxis = Vector3(), const Vector3& secondGridAxis = Vector3());
    ~BulletMoveTogetherHinge() override;

    u32 GetHelperType() override { return type; }
    BaseBrickPhysicsConnectionHelper* GetConstraintOwner() const override;
    bool HasConstraint() const override { return joint != nullptr; }
    bool HasSpring() const override { return false; }
    // 1 while the axes part or the points are apart, else 0; never failed.
    u32 Check(const Tolerances& tolerances) override;
    bool BuildConstraint() override;
    void DestroyConstraint() override;

    // The shapes that may overlap stop colliding.
    void DisableShapes();
    // The shapes collide again; with *accept, the elements they belong to are asked whether
    // they sink into anything, and a collision rejects.
    void Finish(bool* accept);
    // One step: the mirrors follow, and the spring turns into the hinge once the points met.
    u32 Drive(float timeStep);

    bool IsLocked() const { return locked; }
    // The hinge's stiffness once locked; 0 before.
    double GetStiffness() const { return locked ? stiffness : 0.0; }
    // The spring's force ceiling while approaching.
    double GetForceCeiling() const;
    // The world distance of the two points now.
    float GetPointDistance() const;
    // What the scene allows to overlap where the moved bodies end; may be none.
    PhysicsCollisionCallback* GetCollisionCallback() const { return collisionCallback; }

private:
    void SetShapesEnabled(bool enabled);
    void BuildSpring();
    void BuildLockedHinge();
    void SetLockedSprings();

    BulletPhysicsScene* scene;
    std::unique_ptr<KitJoint> joint;
    bool locked = false;
    PhysicsCollisionCallback* collisionCallback;
    BasicArray<PhysicsGeometryIdentifier> shapes;
    float travel = defaultTravel;
    double stiffness = lockedStiffness;
    // The turn about the axes when the points met.
    double twist = 0.0;
    bool quarterTurns = false;
    BasicArray<BulletPhysicsConstraintSpringHelper*>* mirrors;
};

} // namespace VARO
