#pragma once

#include "Base/RefPointer.h"
#include "Physics/ActiveRigidElement.h"
#include "Physics/BulletShapeSets.h"
#include "Physics/Kit/KitCastOperations.h"
#include "Physics/Kit/KitUniverse.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

#include <memory>

#include <vector>

namespace VARO {

class BaseBrickPhysicsBaseHingeSolver;
class BulletHingeSolverHinge;
class BulletMoveTogetherHingeData;
class BulletPhysicsConstraintSpringHelper;
class BulletPhysicsPrimitiveElement;
class BulletPhysicsRigidElement;
class BulletShapeCollisionFilter;
class BulletSharedGeometryList;
class KitCollisionGeometry;
class KitPart;

// A physics scene on Bullet: its world, the bodies of its rigid elements and the
// constraints of its connections. It keeps bodies, body modes, snapshots, stepping and
// scenery bodies, answers the placement tests, hit tests and casts, runs the hinge solvers
// and shows its bodies and joints as debug geometry.
class BulletPhysicsScene : public BaseBrickPhysicsScene
{
public:
    explicit BulletPhysicsScene(BaseBrickPhysics* creator);

    void* GetUniverse() override { return &universe; }
    // Every joint's two frames and the force it applies, and the bounds of every body's
    // shapes, coloured by whether the bodies move.
    PhysicsSceneDebugInfo* CreateDebugInfo() override;
    // Takes the margin off every shared shape of the physics (boxes and spheres are made
    // larger by it) while shrink stays on, so that bricks that touch no longer overlap; the
    // shapes are shared with every scene of the same physics. Calls nest per scene.
    void SetSharedGeometryMargin(bool shrink) override;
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
    // A move-together solver between the two fields, installed; the move-together joint
    // leaves the loop search's group and element2 stays where it is.
    MoveTogetherPhysicsSolver* MoveTogether(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1,
                                            const Vector3& zeroDirection1, const Vector3& point1,
                                            BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                                            const Vector3& zeroDirection2, const Vector3& point2,
                                            PhysicsCollisionCallback* collisions,
                                            const PhysicsGeometryIdentifier* shapes, s32 shapeCount,
                                            PhysicsSolverCallback* callback) override;
    AnchorPhysicsSolver* CreateAnchorSolver(AnchorPhysicsSolverCallback* callback) override;
    // Scenery elements are listed with their flags; ours get their bodies here.
    void AddSceneryElement(PhysicsSceneryElement* element, const Matrix3D& transformation,
                           u32 flags) override;
    void RemoveSceneryElement(PhysicsSceneryElement* element) override;
    u32 CountSceneryElements(u32 mask) override;
    PhysicsSceneryElement* GetSceneryElement(u32 index, u32 mask) override;
    void SetGravity(const Vector3& gravity) override;
    void EnableElementMotion(BaseBrickPhysicsRigidElement* element) override;
    void PrepareElementMove(BaseBrickPhysicsRigidElement* element) override;
    void FreezeElement(BaseBrickPhysicsRigidElement* element) override;
    void ReleaseElement(BaseBrickPhysicsRigidElement* element) override;
    void RestoreSnapshot(PhysicsSnapshot* snapshot) override;
    // One kit step; a step that takes the kit more than 2 ms is traced.
    void StepPhysics(float timeStep) override;
    // Without it the steps run no collision pass.
    void SetCollisionInStep(bool collide) { collisionInStep = collide; }
    bool GetCollisionInStep() const { return collisionInStep; }

    KitUniverse& GetKitUniverse() { return universe; }
    // The shared collision composites of this scene's bodies and probes.
    BulletShapeSets& GetShapeSets() { return shapeSets; }

    // Placement tests (BulletPhysicsScenePlacement.cpp). Each sends one probe per element
    // through the world's broadphase and tests it against the bodies it meets and the
    // elements accepted before it; a contact collides when deeper than 0.014 (0.0139 for
    // CheckCollision) unless the shapes are linked or the callback allows it.
    PlacementTest TestInsertPrimitiveElements(u32 count, BaseBrickPhysicsPrimitiveElement* const* elements,
                                              const Matrix3D* transformations,
                                              PhysicsCollisionCallback* collisions,
                                              PhysicsProgressCallback* progress) override;
    // False also when the other scene has no shape to test.
    bool TestInsertScene(PhysicsScene* other, const Matrix3D& transformation,
                         PhysicsCollisionCallback* collisions) override;
    // Whether a body of the records, or one attached to it, sinks into anything.
    bool CheckCollision(const BasicArray<ActiveRigidElement>& records) override;
    // The same, but a contact the callback allows does not count.
    bool CheckCollision(const BasicArray<ActiveRigidElement>& records, PhysicsCollisionCallback* allowed);

    // Solver support (BulletPhysicsSceneSolvers.cpp).
    // The solver for turning a connection on one side: the active one when it turns the same
    // connection on the same side, else a new one, installed: manual without closed loops,
    // simulating with them.
    BaseBrickPhysicsBaseHingeSolver* GetHingeSolver(BaseBrickPhysicsConnectionHelper* helper, bool side);
    // The same, always simulating (ball joints).
    BaseBrickPhysicsBaseHingeSolver* GetSimulationHingeSolver(BaseBrickPhysicsConnectionHelper* helper,
                                                              bool side);
    // New and not installed; the scene takes its reference when it installs them.
    BaseBrickPhysicsBaseHingeSolver*
    CreateHingeManualSolver(BaseBrickPhysicsConnectionHelper* hinge, bool side,
                            const BasicArray<ActiveRigidElement>& active,
                            const BasicArray<BaseBrickPhysicsConnectionHelper*>& loop);
    BaseBrickPhysicsBaseHingeSolver*
    CreateHingeSimulateSolver(BaseBrickPhysicsConnectionHelper* hinge, bool side,
                              const BasicArray<ActiveRigidElement>& active,
                              const BasicArray<BaseBrickPhysicsConnectionHelper*>& loop);
    // The joint that drives one turn, its kit joint built; it updates data's mirrors.
    RefPointer<BulletHingeSolverHinge> BuildHingeSolverHinge(
        BaseBrickPhysicsRigidElement* first, const Vector3& firstAxis, const Vector3& firstZeroDirection,
        const Vector3& firstPoint, BaseBrickPhysicsRigidElement* second, const Vector3& secondAxis,
        const Vector3& secondZeroDirection, const Vector3& secondPoint, BulletMoveTogetherHingeData* data);
    // A mirror of kind for every hinge and ball among helpers that has no spring of its own,
    // appended to out; the driven one turns freely, the others are held.
    void BuildConnectionSpringMirrors(u32 kind, const BasicArray<BaseBrickPhysicsConnectionHelper*>& helpers,
                                      BasicArray<BulletPhysicsConstraintSpringHelper*>& out,
                                      BaseBrickPhysicsConnectionHelper* driven);
    // Deletes the mirrors and builds the helpers' own joints again.
    void RemoveConnectionSpringMirrors(const BasicArray<BaseBrickPhysicsConnectionHelper*>& helpers,
                                       BasicArray<BulletPhysicsConstraintSpringHelper*>& springs);
    // The records' bodies stop: no velocity, no gathered force.
    void ResetRecordBodyMotion(const BasicArray<ActiveRigidElement>& records);
    // No contact of the last collision pass sinks deeper than the solvers accept.
    bool AreContactsShallow() const;

    ~BulletPhysicsScene() override;

private:
    struct Scenery
    {
        PhysicsSceneryElement* element;
        u32 flags;
    };

    BulletShapeSets shapeSets;
    KitUniverse universe;
    std::vector<Scenery> scenery;
    bool collisionInStep = true;
    // The shrinks this scene holds on the shared shapes; given back when it goes.
    u32 marginShrinks = 0;
    BulletSharedGeometryList* GetSharedGeometries() const;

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
    void CollectElementShapes(const KitPart& part, BulletPhysicsPrimitiveElement& element, const KitBounds& bounds,
                              std::vector<CastShape>& out);
    static bool IsCastPairTested(const CastShape& moving, const CastShape& other, CastFilter filter,
                                 PhysicsCollisionCallback* collisions);
    // The earliest time of impact of the moving shapes, carried by displacement, with the
    // scene's shapes the filter tests; false when they meet none.
    bool SweepShapes(std::vector<CastShape>& moving, const double displacement[3], CastFilter filter,
                     PhysicsCollisionCallback* collisions, double& timeOfImpact);

    std::unique_ptr<KitPart> probe;
    std::vector<CastShape> probeShapes;

    // Stops the active solver and installs a new hinge solver for the turn.
    BaseBrickPhysicsBaseHingeSolver* InstallHingeSolver(BaseBrickPhysicsConnectionHelper* helper, bool side,
                                                        bool simulate);
};

} // namespace VARO
