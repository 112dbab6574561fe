#pragma once

#include "Base/Types.h"
#include "PhysicsInterfaces/IUnknown.h"

namespace VARO {

class AnchorPhysicsSolver;
class AnchorPhysicsSolverCallback;
class AnimatePhysicsSolver;
class BaseBrickPhysicsPrimitiveElement;
class BaseBrickPhysicsRigidElement;
class Matrix3D;
class MoveTogetherPhysicsSolver;
class PhysicsCollisionCallback;
struct PhysicsGeometryIdentifier;
class PhysicsPrimitiveElement;
class PhysicsProgressCallback;
class PhysicsSceneDebugInfo;
class PhysicsSceneryElement;
class PhysicsSnapshot;
class PhysicsSolver;
class PhysicsSolverCallback;
struct Vector3;

// The three answers of a placement test.
enum class PlacementTest
{
    Collides,
    Free,
    Stopped,
};

// Status answers of PhysicsScene::RunSolver.
namespace SolverStatus {

inline constexpr u32 Running = 0;
inline constexpr u32 Accepted = 1;
inline constexpr u32 Rejected = 2;
inline constexpr u32 NoSolver = 3;

} // namespace SolverStatus

// The bodies of one scene of bricks: collision tests, casts and the one active solver.
class PhysicsScene : public IUnknown
{
public:
    static const InterfaceId& GetInterfaceId();

    // The kit's world, opaque to everybody else.
    virtual void* GetUniverse() = 0;
    virtual PhysicsSceneDebugInfo* CreateDebugInfo() = 0;
    virtual void SetSharedGeometryMargin(bool shrink) = 0;
    // Kit bodies and constraints are rebuilt when the outermost bracket ends.
    virtual bool BeginUpdate() = 0;
    virtual bool EndUpdate() = 0;
    // Holds the bracket open for its lifetime; for callers that do not ask how it ended.
    class UpdateScope
    {
    public:
        explicit UpdateScope(PhysicsScene& updated) : scene(updated) { scene.BeginUpdate(); }
        ~UpdateScope() { scene.EndUpdate(); }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        PhysicsScene& scene;
    };
    virtual void AddRigidElement(BaseBrickPhysicsRigidElement* element, const Matrix3D& transformation) = 0;
    virtual void RemoveRigidElement(BaseBrickPhysicsRigidElement* element) = 0;
    // Free when every element can stand at its transformation without colliding with the
    // scene or the elements before it; Stopped when the progress callback ended the test
    // first, which callers must not take for Free.
    virtual PlacementTest TestInsertPrimitiveElements(u32 count,
                                                      BaseBrickPhysicsPrimitiveElement* const* elements,
                                                      const Matrix3D* transformations,
                                                      PhysicsCollisionCallback* collisions,
                                                      PhysicsProgressCallback* progress) = 0;
    virtual bool TestInsertScene(PhysicsScene* other, const Matrix3D& transformation,
                                 PhysicsCollisionCallback* collisions) = 0;
    // False when the other scene has no shape.
    virtual bool BeginHitTest(PhysicsScene* other) = 0;
    virtual bool HitTest(const Matrix3D& transformation, PhysicsCollisionCallback* collisions) = 0;
    virtual bool EndHitTest() = 0;
    virtual bool TerrainCastScene(const Matrix3D& start, const Vector3& target, float* distance,
                                  bool ray) = 0;
    // True when nothing that counts is met.
    virtual bool TestCastPrimitiveElement(PhysicsPrimitiveElement* element, const Vector3& target,
                                          PhysicsCollisionCallback* collisions) = 0;
    virtual PhysicsSnapshot* CreateSnapshot(BaseBrickPhysicsRigidElement* const* elements, u32 count) = 0;
    // The same as RestoreSnapshot; kept for the order of operations.
    virtual void ApplySnapshot(PhysicsSnapshot* snapshot) = 0;
    // Pulls the two points together until the axes meet; the shapes may overlap meanwhile,
    // and the final collision query asks collisions. The solver becomes the active one, with
    // one reference for the caller.
    virtual MoveTogetherPhysicsSolver*
    MoveTogether(BaseBrickPhysicsRigidElement* element1, const Vector3& axis1, const Vector3& zeroDirection1,
                 const Vector3& point1, BaseBrickPhysicsRigidElement* element2, const Vector3& axis2,
                 const Vector3& zeroDirection2, const Vector3& point2, PhysicsCollisionCallback* collisions,
                 const PhysicsGeometryIdentifier* shapes, s32 shapeCount,
                 PhysicsSolverCallback* callback) = 0;
    // The solver becomes the active one, with one reference for the caller.
    virtual AnchorPhysicsSolver* CreateAnchorSolver(AnchorPhysicsSolverCallback* callback) = 0;
    // One reference for the caller; the scene keeps its own.
    virtual AnimatePhysicsSolver* CreateAnimatingSolver(BaseBrickPhysicsRigidElement* const* elements,
                                                        u32 count, const Vector3* gravity) = 0;
    // A SolverStatus.
    virtual u32 RunSolver(float timeStep) = 0;
    // The decision after the solver and its callback had their say; true without a solver.
    virtual bool StopSolver(bool accept) = 0;
    // No reference added.
    virtual PhysicsSolver* GetActiveSolver() = 0;
    virtual void AddSceneryElement(PhysicsSceneryElement* element, const Matrix3D& transformation,
                                   u32 flags) = 0;
    virtual void RemoveSceneryElement(PhysicsSceneryElement* element) = 0;
    virtual u32 CountSceneryElements(u32 mask) = 0;
    virtual PhysicsSceneryElement* GetSceneryElement(u32 index, u32 mask) = 0;
    virtual void SetGravity(const Vector3& gravity) = 0;
    virtual void EnableElementMotion(BaseBrickPhysicsRigidElement* element) = 0;
    virtual void PrepareElementMove(BaseBrickPhysicsRigidElement* element) = 0;
    virtual void FreezeElement(BaseBrickPhysicsRigidElement* element) = 0;
    virtual void ReleaseElement(BaseBrickPhysicsRigidElement* element) = 0;
    // The solvers call these for every element they move.
    virtual void OnSolverMovesElement(BaseBrickPhysicsRigidElement* element) = 0;
    virtual void OnSolverMovedElement(BaseBrickPhysicsRigidElement* element) = 0;
    virtual void RestoreSnapshot(PhysicsSnapshot* snapshot) = 0;
    virtual void StepPhysics(float timeStep) = 0;
};

} // namespace VARO
