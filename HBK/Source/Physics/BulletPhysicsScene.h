#pragma once

#include "Physics/ActiveRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "Physics/Kit/KitCastOperations.h"
#include "Physics/Kit/KitUniverse.h"

#include <memory>

#include <vector>

namespace VARO {

class BulletPhysicsRigidElement;
class BulletShapeCollisionFilter;
class KitCollisionGeometry;
class KitPart;

// A physics scene on Bullet: its world, the bodies of its rigid elements and the
// constraints of its connections. It keeps bodies, body modes, snapshots, stepping and
// scenery bodies, and answers the placement tests, hit tests and casts; the debug view
// and the kit solvers come with the scene proper and answer as noted until then.
class BulletPhysicsScene : public BaseBrickPhysicsScene
{
public:
    explicit BulletPhysicsScene(BaseBrickPhysics* creator);

    void* GetUniverse() override { return &universe; }
    // Not built yet: none.
    PhysicsSceneDebugInfo* CreateDebugInfo() override { return nullptr; }
    // Not built yet: the margins stay.
    void SetSharedGeometryMargin(bool) override {}
    // Hit tests and casts (BulletPhysicsSceneCasts.cpp). The probe holds fresh geometries
    // of the other scene's shapes from BeginHitTest to EndHitTest and is only moved between.
    bool BeginHitTest(PhysicsScene* other) override;
    bool HitTest(const Matrix3D& transformation, PhysicsCollisionCallback* collisions) override;
    bool EndHitTest() override;
    // A hit gives its distance as the time of impact times the length of the cast.
    bool TerrainCastScene(const Matrix3D& start, const Vector3& target, float* distance, bool ray) override;
    bool TestCastPrimitiveElement(PhysicsPrimitiveElement* element, const Vector3& target,
                                  PhysicsCollisionCallback* collisions) override;
    bool HasHitTestProbe() const { return probe != nullptr; }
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

    // Hit tests and casts.
    // A shape a cast tests, where it stands for this cast and what it belongs to.
    struct CastShape
    {
        KitCollisionGeometry* geometry = nullptr;
        // The shape's element when it is a brick's shape; none for scenery.
        BaseBrickPhysicsPrimitiveElement* element = nullptr;
        u32 index = 0;
        // 0 for a brick's shape; a scenery shape's flags.
        u32 kind = 0;
        const BulletShapeCollisionFilter* filter = nullptr;
        KitTransform world;
        KitBounds bounds;
    };
    // Which pairs a cast tests: those the shapes' filters do not link (bricks), only those
    // with terrain (terrain cast), or neither the element's own nor allowed ones (element cast).
    enum class CastFilter
    {
        Bricks,
        Terrain,
        Element,
    };

    // Of every body of the scene, for the log.
    u32 CountCollisionGeometries();
    // The enabled shapes of this scene's bodies whose bounds overlap bounds.
    void CollectShapes(const KitBounds& bounds, std::vector<CastShape>& out);
    static bool IsCastPairTested(const CastShape& moving, const CastShape& other, CastFilter filter,
                                 PhysicsCollisionCallback* collisions);
    // The earliest time of impact of the moving shapes, carried by displacement, with the
    // scene's shapes the filter tests; false when they meet none.
    bool SweepShapes(std::vector<CastShape>& moving, const double displacement[3], CastFilter filter,
                     PhysicsCollisionCallback* collisions, double& timeOfImpact);

    std::unique_ptr<KitPart> probe;
    std::vector<CastShape> probeShapes;
};

} // namespace VARO
