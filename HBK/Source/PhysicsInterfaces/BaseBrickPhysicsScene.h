#pragma once

#include "Base/BasicArray.h"
#include "PhysicsInterfaces/InterfaceCount.h"
#include "PhysicsInterfaces/PhysicsScene.h"

#include <unordered_set>

namespace VARO {

class BaseBrickPhysics;
struct ActiveRigidElement;
class BaseBrickPhysicsConnectionHelper;
class BaseBrickPhysicsSimulationSolver;
class BaseBrickPhysicsSnapshot;
class PhysicsProgressCallback;

// The kit-independent part of a physics scene: its rigid elements and connections, the
// dirty lists that are rebuilt when the outermost bracket ends (elements before
// connections, whose constraints join the elements' bodies), the one active solver and
// the live snapshots.
class BaseBrickPhysicsScene : public PhysicsScene
{
public:
    explicit BaseBrickPhysicsScene(BaseBrickPhysics* physics);

    u32 QueryInterface(const InterfaceId& id, void** out) override;
    u32 AddRef() override;
    u32 Release() override;
    // The outermost one pauses the active solver; every one clears the live snapshots.
    bool BeginUpdate() override;
    bool EndUpdate() override;
    // Ends the outermost bracket as EndUpdate does, asking progress after each element it
    // builds. When progress stops it, the bracket stays open and the elements not built yet
    // stay dirty, so that the caller can take back what it placed and then end the bracket.
    bool EndUpdate(PhysicsProgressCallback* progress);
    void AddRigidElement(BaseBrickPhysicsRigidElement* element, const Matrix3D& transformation) override;
    void RemoveRigidElement(BaseBrickPhysicsRigidElement* element) override;
    void ApplySnapshot(PhysicsSnapshot* snapshot) override;
    AnimatePhysicsSolver* CreateAnimatingSolver(BaseBrickPhysicsRigidElement* const* elements,
                                                u32 elementCount, const Vector3* gravity) override;
    u32 RunSolver(float timeStep) override;
    bool StopSolver(bool accept) override;
    PhysicsSolver* GetActiveSolver() override;
    void OnSolverMovesElement(BaseBrickPhysicsRigidElement*) override {}
    void OnSolverMovedElement(BaseBrickPhysicsRigidElement*) override {}
    // The kit replaces it with the real step, which counts as well.
    void StepPhysics(float timeStep) override;
    // True when a body of the records, or one hanging from them, sinks into anything; the
    // kit answers it.
    virtual bool CheckCollision(const BasicArray<ActiveRigidElement>& /*records*/) { return false; }

    ~BaseBrickPhysicsScene() override;

    // A bracket that neither pauses the solver nor clears snapshots.
    bool BeginChange();
    bool EndChange(bool notifySolver);
    // The callers test and set the guard flags.
    void MarkElementDirty(BaseBrickPhysicsRigidElement* element);
    void MarkHelperDirty(BaseBrickPhysicsConnectionHelper* helper);
    void RegisterHelper(BaseBrickPhysicsConnectionHelper* helper);
    void UnregisterHelper(BaseBrickPhysicsConnectionHelper* helper);
    // Installs and starts a solver; creators stop the previous one first.
    void SetActiveSolver(BaseBrickPhysicsSimulationSolver* solver);
    // Inside, removed elements and connections are detached at once but leave the scene's
    // lists together when the outermost one ends (or before anything is added), so that
    // emptying a large scene does not move the rest of each list once per removal. Nothing
    // may read the lists in between.
    void BeginBulkRemoval();
    void EndBulkRemoval();
    void AddSnapshot(BaseBrickPhysicsSnapshot* snapshot);
    void RemoveSnapshot(BaseBrickPhysicsSnapshot* snapshot);

    u32 GetReferenceCount() const { return references.Get(); }
    BaseBrickPhysics* GetPhysics() const { return physics; }
    const BasicArray<BaseBrickPhysicsRigidElement*>& GetElements() const { return elements; }
    const BasicArray<BaseBrickPhysicsConnectionHelper*>& GetHelpers() const { return helpers; }
    const BasicArray<BaseBrickPhysicsRigidElement*>& GetDirtyElements() const { return dirtyElements; }
    const BasicArray<BaseBrickPhysicsConnectionHelper*>& GetDirtyHelpers() const { return dirtyHelpers; }
    BaseBrickPhysicsSimulationSolver* GetActiveSimulationSolver() const { return activeSolver; }
    u32 GetStepCount() const { return stepCount; }
    u32 GetUpdateDepth() const { return updateDepth; }

private:
    void Flush(bool notifySolver);
    // False when progress stopped the build; the elements built are no longer dirty.
    bool BuildDirtyElements(PhysicsProgressCallback& progress);
    // With the decision accept; answers the decision after the callback and the solver.
    bool FinishActiveSolver(bool accept);
    // Takes what a bulk removal collected out of the lists, keeping the order of the rest.
    void DropBulkRemoved();

    InterfaceCount references;
    BaseBrickPhysics* physics;
    BasicArray<BaseBrickPhysicsRigidElement*> elements;
    BasicArray<BaseBrickPhysicsConnectionHelper*> helpers;
    BaseBrickPhysicsSimulationSolver* activeSolver = nullptr;
    u32 stepCount = 0;
    u32 userUpdateDepth = 0;
    u32 updateDepth = 0;
    BasicArray<BaseBrickPhysicsRigidElement*> dirtyElements;
    BasicArray<BaseBrickPhysicsConnectionHelper*> dirtyHelpers;
    BasicArray<BaseBrickPhysicsSnapshot*> snapshots;
    u32 bulkRemovalDepth = 0;
    std::unordered_set<const BaseBrickPhysicsRigidElement*> bulkRemovedElements;
    std::unordered_set<const BaseBrickPhysicsConnectionHelper*> bulkRemovedHelpers;
};

} // namespace VARO
