#pragma once

#include "Physics/ActiveRigidElement.h"
#include "Physics/Interfaces/BaseBrickPhysicsScene.h"
#include "Physics/Kit/KitUniverse.h"

#include <vector>

namespace VARO {

class BulletPhysicsRigidElement;

// A physics scene on Bullet: its world, the bodies of its rigid elements and the
// constraints of its connections. It keeps bodies, body modes, snapshots, stepping and
// scenery bodies, and answers the placement tests; the casts, debug view and the kit
// solvers come with the scene proper and answer as noted until then.
class BulletPhysicsScene : public BaseBrickPhysicsScene
{
public:
    explicit BulletPhysicsScene(BaseBrickPhysics* creator);

    void* GetUniverse() override { return &universe; }
    // Not built yet: none.
    PhysicsSceneDebugInfo* CreateDebugInfo() override { return nullptr; }
    // Not built yet: the margins stay.
    void SetSharedGeometryMargin(bool) override {}
    // Not built yet: the hit tests and casts refuse.
    bool BeginHitTest(PhysicsScene*) override { return false; }
    bool HitTest(const Matrix3D&, PhysicsCollisionCallback*) override { return false; }
    bool EndHitTest() override { return true; }
    bool TerrainCastScene(const Matrix3D&, const Vector3&, float*, bool) override { return false; }
    bool TestCastPrimitiveElement(PhysicsPrimitiveElement*, const Vector3&, PhysicsCollisionCallback*) override
    {
        return false;
    }
    PhysicsSnapshot* CreateSnapshot(BaseBrickPhysicsRigidElement* const* elements, u32 count) override;
    // Not built yet: none.
    MoveTogetherPhysicsSolver* MoveTogether(BaseBrickPhysicsRigidElement*, const Vector3&, const Vector3&,
                                            const Vector3&, BaseBrickPhysicsRigidElement*, const Vector3&,
                                            const Vector3&, const Vector3&, float, float, float,
                                            PhysicsSolverCallback*) override
    {
        return nullptr;
    }
    AnchorPhysicsSolver* CreateAnchorSolver(AnchorPhysicsSolverCallback*) override { return nullptr; }
    // Scenery elements are listed with their flags; ours get their bodies here.
    void AddSceneryElement(PhysicsSceneryElement* element, const Matrix3D& transformation, u32 flags) override;
    void RemoveSceneryElement(PhysicsSceneryElement* element) override;
    u32 CountSceneryElements(u32 mask) override;
    PhysicsSceneryElement* GetSceneryElement(u32 index, u32 mask) override;
    void SetGravity(const Vector3& gravity) override;
    void EnableElementMotion(BaseBrickPhysicsRigidElement* element) override;
    void PrepareElementMove(BaseBrickPhysicsRigidElement* element) override;
    void FreezeElement(BaseBrickPhysicsRigidElement* element) override;
    void ReleaseElement(BaseBrickPhysicsRigidElement* element) override;
    void RestoreSnapshot(PhysicsSnapshot* snapshot) override;
    void StepPhysics(float timeStep) override;

    KitUniverse& GetKitUniverse() { return universe; }

    // Placement tests (BulletPhysicsScenePlacement.cpp). Each sends one probe per element
    // through the world's broadphase and tests it against the bodies it meets and the
    // elements accepted before it; a contact collides when deeper than 0.014 (0.0139 for
    // CheckCollision) unless the shapes are linked or the callback allows it.
    PlacementTest TestInsertPrimitiveElements(u32 count, BaseBrickPhysicsPrimitiveElement* const* elements,
                                              const Matrix3D* transformations, PhysicsCollisionCallback* collisions,
                                              PhysicsProgressCallback* progress) override;
    // False also when the other scene has no shape to test.
    bool TestInsertScene(PhysicsScene* other, const Matrix3D& transformation,
                         PhysicsCollisionCallback* collisions) override;
    // Whether a body of the records, or one attached to it, sinks into anything.
    bool CheckCollision(const BasicArray<ActiveRigidElement>& records);

    // Turns the moving side of a connection by angle about axis through point (both in the
    // moving element's frame), with everything hanging from it; side true moves the first
    // element. Until the hinge solvers come with the scene proper this is a plain rigid
    // turn: it stops the active solver, refuses (false) a connection that lies on a closed
    // loop, and does not yet test the turned bricks for collisions.
    bool TurnConnection(BaseBrickPhysicsConnectionHelper* helper, bool side, float angle, const Vector3& axis,
                        const Vector3& point);

    ~BulletPhysicsScene() override;

private:
    struct Scenery
    {
        PhysicsSceneryElement* element;
        u32 flags;
    };

    KitUniverse universe;
    std::vector<Scenery> scenery;
};

} // namespace VARO
