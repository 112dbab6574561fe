#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Connectivity/BehaviorElement.h"
#include "Connectivity/ElementType.h"
#include "Connectivity/SceneObserver.h"
#include "Physics/Interfaces/BaseBrickPhysics.h"
#include "Physics/Interfaces/BaseBrickPhysicsScene.h"
#include "Physics/Interfaces/InterfacePointer.h"

namespace VARO {

class Brick;
class BrickConnect;
class BrickGroup;
class HingedElement;
class PrimitiveElement;
class RigidElement;
class VisualDebugger;

// One model: its placed bricks, the structure connections weld them into, the user's
// groups and the physics scene that tests and moves them. Edits run inside the nestable
// update bracket; only the outermost EndUpdate tells the observers. No lock: one thread
// at a time.
class Scene : public BehaviorElement, public Notifier<SceneObserver>
{
public:
    // The switches the building view turns on for its main scene; off for every other.
    bool trackConnectedNeighbours = false;
    bool trackMaterialChanges = false;
    bool trackDecorationChanges = false;
    bool trackGroupMaterialChanges = false;
    bool trackHiddenChanges = false;
    // Placements are tested for collisions with the physics scene.
    bool collisionTestEnabled = true;

    // Spatial queries: whether a bounding sphere is worth descending into, and what to
    // do with an element that survives (ScenePicker.h and the picker kinds).
    class Picker;
    class FrustumPicker;
    class HideAwareSamePlaceFeaturesPicker;

    // Only the creator makes scenes.
    Scene(BrickConnect* creator, BaseBrickPhysics* physics, BaseBrickPhysicsScene* physicsScene);
    ~Scene() override;

    u32 GetType() override { return ElementType::Scene; }
    // All zero when the scene holds nothing.
    void GetBoundingBox(BoundingBox& box, bool world) override;
    Scene* GetScene() override { return this; }
    // A SolverStatus; NoSolver, telling nobody, when no solver runs.
    virtual u32 RunSolver(float timeStep);
    // False, telling nobody, when no solver runs.
    virtual bool StopSolver(bool accept);
    // Tells the observers goodbye, last connected first, then drops everything.
    void FinalRelease() override;

    void SetVisualDebugger(VisualDebugger* debugger);
    VisualDebugger* GetVisualDebugger() const { return visualDebugger; }

    void BeginUpdate();
    void EndUpdate();
    // Sends what the bracket collected: elements, rigid elements, then groups.
    void UpdateStructure();
    void NotifyElementsMoved();
    // The structure changed; the observers hear it at the outermost EndUpdate.
    void MarkElementsChanged() { elementsChanged = true; }

    // Makes a rigid element with its body at the transformation, recorded as new. The
    // caller puts it into a hinged element, which owns it.
    RigidElement* CreateRigidElement(const Matrix3D& transformation);
    void MarkRigidElementChanged(RigidElement* element);
    // One made since the last notification is forgotten; any other is reported removed,
    // and kept alive until the observers have heard of it.
    void MarkRigidElementRemoved(RigidElement* element);
    // Sends and empties the rigid-element lists without waiting for the bracket.
    void NotifyRigidElementChanges();

    void MarkGroupChanged(BrickGroup* group);
    void MarkGroupTopLevelChanged(BrickGroup* group);
    void MarkGroupAdded(BrickGroup* group);
    void MarkGroupRemoved(BrickGroup* group);
    // Nothing while an update is open.
    void NotifyGroupChanges();
    // The top-level list, edited by BrickGroup::SetParentGroup.
    void AddTopLevelGroup(BrickGroup* group);
    bool RemoveTopLevelGroup(BrickGroup* group);

    void RegisterBehavior(Behavior* behavior);
    void UnregisterBehavior(Behavior* behavior);

    void AddHingedElement(HingedElement* element);
    // Unordered: the last entry takes its place.
    void RemoveHingedElement(HingedElement* element);
    // Drops everything placed, every group and behaviour inside a bracket.
    void Clear();
    bool IsEmpty() const { return hingedElements.IsEmpty(); }

    BrickConnect* GetBrickConnect() const { return brickConnect.Get(); }
    BaseBrickPhysics* GetPhysics() const { return physics.Get(); }
    BaseBrickPhysicsScene* GetPhysicsScene() const { return physicsScene.Get(); }
    const BasicArray<RefPointer<HingedElement>>& GetHingedElements() const { return hingedElements; }
    const BasicArray<RefPointer<Brick>>& GetBricks() const { return bricks; }
    const BasicArray<RefPointer<PrimitiveElement>>& GetPrimitiveElements() const { return primitiveElements; }
    const BasicArray<RefPointer<BrickGroup>>& GetGroups() const { return groups; }
    const BasicArray<RigidElement*>& GetNewRigidElements() const { return newRigidElements; }
    const BasicArray<RigidElement*>& GetChangedRigidElements() const { return changedRigidElements; }
    const BasicArray<RigidElement*>& GetRemovedRigidElements() const { return removedRigidElements; }
    const BasicArray<RefPointer<Behavior>>& GetBehaviorsInUse() const { return behaviorsInUse; }
    u32 GetUpdateDepth() const { return updateDepth; }

private:
    // Observers may release the scene's last outside reference while they are told.
    void SendRigidElementChanges();

    VisualDebugger* visualDebugger = nullptr;
    RefPointer<BrickConnect> brickConnect;
    InterfacePointer<BaseBrickPhysics> physics;
    InterfacePointer<BaseBrickPhysicsScene> physicsScene;
    BasicArray<RefPointer<HingedElement>> hingedElements;
    BasicArray<RefPointer<Brick>> bricks;
    BasicArray<RefPointer<PrimitiveElement>> primitiveElements;
    BasicArray<RefPointer<BrickGroup>> groups;
    BasicArray<RigidElement*> newRigidElements;
    BasicArray<RigidElement*> changedRigidElements;
    BasicArray<RigidElement*> removedRigidElements;
    // Keeps the removed ones alive until the observers were told, so that no address in a
    // notification can belong to a new element already.
    BasicArray<RefPointer<RigidElement>> removedRigidElementsHeld;
    BasicArray<RefPointer<BrickGroup>> addedGroups;
    BasicArray<RefPointer<BrickGroup>> changedGroups;
    BasicArray<RefPointer<BrickGroup>> removedGroups;
    BasicArray<RefPointer<BrickGroup>> topLevelChangedGroups;
    u32 updateDepth = 0;
    bool elementsChanged = false;
    BasicArray<RefPointer<Behavior>> behaviorsInUse;
};

} // namespace VARO
