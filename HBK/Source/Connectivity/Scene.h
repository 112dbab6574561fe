#pragma once

#include "Base/BasicArray.h"
#include "Base/BasicMap.h"
#include "Base/BasicSet.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Geometry/Sphere.h"
#include "Base/Notifier.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "Connectivity/BehaviorElement.h"
#include "Connectivity/ElementType.h"
#include "Connectivity/PrimitiveConnectionInfo.h"
#include "Connectivity/RigidElementIndex.h"
#include "Connectivity/SceneCopyMaps.h"
#include "Connectivity/SceneObserver.h"
#include "PhysicsInterfaces/BaseBrickPhysics.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsGeometryIdentifier.h"

#include <functional>
#include <set>
#include <unordered_set>

namespace VARO {

class BatchInsertCollisionObserver;
class BatchInsertPhysicsCollisionCallback;
class Brick;
class BrickConnect;
class BrickDatabase;
class Path;
struct SceneToStorageMaps;
struct StorageToSceneMaps;
class BrickGroup;
class ConnectionField;
class ConnectionManipulator;
class HingedElement;
class MoveTogetherPhysicsSolver;
class MoveTogetherSolverContext;
class AnchorPhysicsSolverCallback;
class ClickPullSolverCallback;
class StringPullSolverCallback;
class Part;
class PrimitiveRigidConnection;
class PrimitiveConnection;
class PrimitiveRigidElement;
class PrimitiveElement;
class RigidConnection;
class RigidElement;
class SimplePhysicsSceneDebugInfo;
struct Color;
class TimeSampler;
class VisualDebugger;
struct Frustum;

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
    class SpherePicker;
    class PrimitiveSpherePicker;
    class HideAwareOrderedElementsSpherePicker;
    class RayPicker;
    class HideAwareRayPicker;
    class FrustumPicker;
    class HideAwareFrustumPicker;
    class ConePicker;
    class HideAwareConePicker;
    class HideAwareSamePlaceFeaturesPicker;

    // An element a pick found, with its squared distance from the pick's origin and its
    // world bounding sphere. Equal distances keep the order the walk met them in.
    struct PrimitiveElementWithDistance
    {
        PrimitiveElement* element = nullptr;
        float distance = 0.0f;
        Sphere sphere;

        struct DistanceLess
        {
            bool operator()(const PrimitiveElementWithDistance& a,
                            const PrimitiveElementWithDistance& b) const
            {
                return a.distance < b.distance;
            }
        };
    };
    // A multiset inserts after equal keys, so ties stay in walk order.
    using ElementsByDistance =
        std::multiset<PrimitiveElementWithDistance, PrimitiveElementWithDistance::DistanceLess>;
    using PlacedElements = BasicArray<Pair<PrimitiveElement*, Matrix3D>>;

    // A field point a ray hit, with the point's frame relative to its field.
    struct Feature
    {
        PrimitiveElement* element = nullptr;
        ConnectionField* field = nullptr;
        u32 index = 0;
        Matrix3D transformation;
    };

    // The answer of a placement test: the transformation tested (identity after a
    // refusal) and the field connections the placement would make.
    struct ConnectionResult
    {
        // Enough connections for a large brick on a crowded spot without growing.
        static constexpr u32 ReservedConnections = 1024;

        Matrix3D transformation;
        BasicArray<PrimitiveConnectionInfo> connections;

        // The answer of a refused placement: no move, no connections.
        void Refuse()
        {
            transformation.SetIdentity();
            connections.Clear();
        }
    };

    // A rigid element that moves when a connection turns, and those that hang from it.
    struct ActiveRigidElement
    {
        RigidElement* element = nullptr;
        BasicArray<RigidElement*> followers;
    };

    // Told how far a batch insertion has come (0 to 100); false asks to cancel.
    class BatchInsertProgressCallback
    {
    public:
        virtual ~BatchInsertProgressCallback() = default;
        virtual bool OnProgress(u32 percent) = 0;
    };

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

    // Holds the update bracket open for its lifetime, so that no return path leaves it
    // open; a null scene holds nothing.
    class UpdateScope
    {
    public:
        explicit UpdateScope(Scene* updated) : scene(updated)
        {
            if (scene)
                scene->BeginUpdate();
        }
        ~UpdateScope()
        {
            if (scene)
                scene->EndUpdate();
        }
        UpdateScope(const UpdateScope&) = delete;
        UpdateScope& operator=(const UpdateScope&) = delete;

    private:
        Scene* scene;
    };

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
    // Listed once; the observers hear of it as new.
    void MarkRigidElementNew(RigidElement* element);
    // Nothing for one listed as new; listed once.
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

    // Spatial queries (ScenePick.cpp): every rigid element, primitive rigid element and
    // element whose bounding sphere the picker accepts, in list order.
    void Pick(Picker& picker);
    // The same walk, passing over the excluded rigid elements.
    void PickExcluding(Picker& picker, const BasicArray<RigidElement*>& excluded);
    // Where the rigid elements of the structure stand, for the picks with bounds; the
    // rigid elements enter and leave it as their hinged elements do.
    RigidElementIndex& GetRigidElementIndex() { return rigidElementIndex; }
    // Visible elements the ray passes near, nearest first.
    void PickRay(const Vector3& origin, const Vector3& direction, ElementsByDistance* result);
    // Visible elements whose boxes lie wholly inside the frustum, nearest to its apex first.
    void PickFrustum(const Frustum& frustum, ElementsByDistance* result);

    // Placement tests (SceneConnectionTest.cpp). A refusal is an answer, not an error.
    // The field test of one element at a world transformation; no collision test.
    bool CanConnect(PrimitiveElement* element, const Matrix3D& transformation, ConnectionResult& result);
    // A brick not yet in the scene, moved by transformation: fields, then collisions.
    bool TestInsertWithConnections(Brick* brick, const Matrix3D& transformation, ConnectionResult& result);
    // The connections rigid elements of this scene make where they stand; result is
    // left untouched on a refusal.
    bool GetConnectionsAt(const BasicArray<RigidElement*>& rigidElements, ConnectionResult& result);
    // False at the first field pair that blocks; connections found so far stay appended.
    bool TestFieldConnections(PrimitiveElement* element, const Matrix3D& transformation,
                              const PlacedElements& candidates,
                              BasicArray<PrimitiveConnectionInfo>& connections);
    // Times every CanConnect.
    static TimeSampler& GetCanConnectSampler();

    // Building the structure (SceneStructureUpdate.cpp). Connects along the field
    // connections and welds, links and hinges the levels above. An element being placed
    // must already carry its new world transformation.
    void AddPrimitiveConnections(const BasicArray<PrimitiveConnectionInfo>& infos);
    PrimitiveRigidElement* CreatePrimitiveRigidElement(PrimitiveElement* element,
                                                       const Matrix3D& transformation);
    RigidElement* CreateRigidElementFor(PrimitiveRigidElement* element, const Matrix3D& transformation,
                                        HingedElement* owner);
    // Closed loops of movable connections may lock rigid elements together.
    void ResolveRigidConnections(BasicArray<RefPointer<RigidConnection>>& pending);

    // Taking the structure apart (SceneSplit.cpp). Every element must be in this scene's
    // structure; each keeps its world transformation and leaves without connections.
    void DetachPrimitiveElements(const BasicArray<RefPointer<PrimitiveElement>>& elements,
                                 bool physicsBracket);
    // Drops the connections and splits what falls apart; nothing for an empty array.
    void UpdatePrimitiveConnections(const BasicArray<PrimitiveConnection*>& connections);
    void SplitStructure(BasicArray<PrimitiveRigidElement*>& primitiveRigids,
                        BasicArray<RigidElement*>& rigids, BasicArray<HingedElement*>& hingeds);
    // What moves when connection turns with element held: the connections of the loops
    // through it (it first) and the active rigid elements with their followers. Both
    // arrays must be empty.
    void CollectRigidElementsBeyond(RigidConnection* connection, RigidElement* element,
                                    BasicArray<RigidConnection*>& loopConnections,
                                    BasicArray<ActiveRigidElement>& active);

    // Selection and groups (SceneSelection.cpp).
    void GetParts(BasicArray<RefPointer<Part>>& out);
    static void CollectElementsOfParts(const BasicArray<RefPointer<Part>>& parts,
                                       BasicArray<RefPointer<PrimitiveElement>>& out);
    // Whether the design has wire data in the creator's lookup tables.
    bool IsWireDesign(u32 designID) const;
    // Widens a selection to whole bricks (wire bricks to their wire parts) and whole
    // groups; in and out may be the same array.
    void ExpandParts(const BasicArray<RefPointer<Part>>& in, BasicArray<RefPointer<Part>>& out,
                     bool wholeBricks, bool wholeGroups, bool wires);
    // Puts a group (back) under parent (null: top level) with the parts and sub-groups given.
    void InsertBrickGroup(BrickGroup* group, BrickGroup* parent, const BasicArray<RefPointer<Part>>* parts,
                          const BasicArray<RefPointer<BrickGroup>>* subGroups);
    // Part i goes into group i (null: none); groups has at least as many entries.
    void SetPartGroups(const BasicArray<RefPointer<Part>>& parts, const BasicArray<BrickGroup*>& groups);

    // The scene's lists; the structure is not touched.
    void AddToPrimitiveElementList(PrimitiveElement* element);
    void AddToBrickList(Brick* brick);

    void AddHingedElement(HingedElement* element);
    // Unordered: the last entry takes its place.
    void RemoveHingedElement(HingedElement* element);
    // Where element stands in the list; npos when it is not there.
    u32 FindHingedElement(const HingedElement* element) const;

    // Insertion and removal (SceneInsert.cpp).
    // A brick in no scene, at the placement a test found for it.
    void Insert(Brick* brick, const ConnectionResult& result);
    // One element at the placement CanConnect found; the caller brackets.
    void InsertPrimitiveElement(PrimitiveElement* element, const ConnectionResult& result);
    // An element without connections standing alone in the structure.
    void CreateHingedElement(PrimitiveElement* element, const Matrix3D& transformation);
    // Takes bricks out without a bracket of its own; physicsBracket as for
    // DetachPrimitiveElements. The remaining bricks change order.
    void Remove(const BasicArray<RefPointer<Brick>>& bricks, bool physicsBracket);
    void RemoveBricks(const BasicArray<RefPointer<Brick>>& bricks);
    // Takes out and places again every brick the connections name; the bricks that no
    // longer fit go to notPlaced and stay out of the scene.
    void Reinsert(const ConnectionResult& connections, BasicArray<RefPointer<Brick>>& notPlaced);
    // Drops everything placed, every group and behaviour inside a bracket. The elements
    // keep their last world placement as their own transformation.
    void Clear();
    bool IsEmpty() const { return hingedElements.IsEmpty(); }
    // Null when the creator makes no group: the parts are then left ungrouped.
    BrickGroup* CreateBrickGroup(BrickGroup* parent, const BasicArray<Part*>& parts);
    // Dissolves a group into its parent.
    void RemoveBrickGroup(BrickGroup* group);
    // Each brick once.
    static void CollectBricksOfParts(const BasicArray<Part*>& parts, BasicArray<RefPointer<Brick>>& bricks);
    // Many bricks, each at the world placement its elements carry (SceneBatchInsert.cpp).
    // notInserted receives those that collide or do not fit. A cancel removes what this
    // call placed and leaves notInserted as it was.
    void BatchInsert(const BasicArray<RefPointer<Brick>>& bricks, BasicArray<RefPointer<Brick>>& notInserted,
                     BatchInsertProgressCallback* progress, bool testCollision,
                     BatchInsertCollisionObserver* observer);

    // The stored model (SceneStorageLoad.cpp, SceneStorageSave.cpp, SceneSnapshotDump.cpp).
    // Told of every brick a load creates and of its progress (SceneLoadCallback.h).
    class LoadCallback;
    using StoredBrickList = BasicArray<RefPointer<StorageScene2::Brick>>;
    // The first material an element's stored part takes in a snapshot.
    using SnapshotMaterialOverrides = BasicArray<Pair<PrimitiveElement*, u32>>;
    // An element shown in a snapshot as a brick of its own, in one material.
    struct SnapshotExtra
    {
        RefPointer<PrimitiveElement> element;
        u32 material = 0;
        Matrix3D transformation;
    };
    using SnapshotExtras = BasicArray<SnapshotExtra>;
    // Fills an empty scene from the tree. Bricks the database cannot make go to missing,
    // bricks that cannot be placed to unplaceable. False when the callback cancelled; the
    // caller then clears the scene, and the maps are emptied. The bricks are made and
    // placed in batches of LoadBatchSize, in the tree's order.
    static constexpr u32 LoadBatchSize = 8192;
    bool LoadFromStorageScene(const StorageScene2& stored, StorageToSceneMaps& maps,
                              StoredBrickList& unplaceable, StoredBrickList& missing, BrickDatabase* database,
                              LoadCallback* callback, BatchInsertCollisionObserver* observer);
    // A stored group and its sub-groups under parent (null: top level); parts the maps do
    // not know are left out.
    void LoadGroups(const StorageScene2::Group& stored, const StorageToSceneMaps& maps, BrickGroup* parent);
    // The stored behaviours of every mapped brick, part and bone go onto its scene object.
    static void LoadElementBehaviors(const StorageToSceneMaps& maps);
    // Appends the scene's bricks, rigid systems with their joints, one group system and
    // the scene's behaviours to stored, which is not cleared first.
    void SaveToStorageScene(StorageScene2& stored, SceneToStorageMaps& maps);
    static void SaveGroup(const BrickGroup& group, BasicArray<RefPointer<StorageScene2::Group>>& groups,
                          const SceneToStorageMaps& maps);
    // The scene in material 24 with the extras as bricks of their own, written as
    // "VARO Company/<name>.qbzml" in the user's application-support folder; nothing is
    // reported when it cannot be written.
    void SaveSnapshotDump(const SnapshotMaterialOverrides& overrides, const SnapshotExtras& extras,
                          const String& name);
    // The same with extras already made into bricks of `extraBricks` by AppendSnapshotExtra.
    void SaveSnapshotDump(const SnapshotMaterialOverrides& overrides, const StorageScene2& extraBricks,
                          const String& name);
    static void AppendSnapshotExtra(StorageScene2& stored, const SnapshotExtra& extra);
    // Writes a stored model to a file; the model-file layer installs it at start-up.
    using SnapshotWriter = bool (*)(const StorageScene2& stored, const Path& path);
    static void SetSnapshotWriter(SnapshotWriter writer);
    static SnapshotWriter GetSnapshotWriter();

    // The connection manipulator in progress, not counted; at most one.
    ConnectionManipulator* GetActiveManipulator() const { return activeManipulator; }
    void SetActiveManipulator(ConnectionManipulator* manipulator) { activeManipulator = manipulator; }
    // Ends and forgets the active manipulator, if any.
    void EndActiveManipulator();
    // Welds the two sides of a connection that has become rigid into one again.
    void WeldPrimitiveConnection(PrimitiveConnection* connection);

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

    // Moving elements (SceneMove.cpp). The lists pair elements, held without a reference,
    // with world transformations, in the caller's order.
    // One input of a move-together: a field of an element, the grid point (planar fields)
    // and an offset after the field's own transformation.
    struct MoveTogetherTarget
    {
        PrimitiveElement* element = nullptr;
        ConnectionField* field = nullptr;
        u32 pointIndex = 0;
        Matrix3D offset;
    };
    // Empties out first; walks the structure in list order.
    void GetAllElementTransformations(PlacedElements& out);
    // Appends.
    void GetElementTransformations(const BasicArray<PrimitiveElement*>& elements, PlacedElements& out);
    // Appends each element of in with its present transformation.
    void RefreshElementTransformations(const PlacedElements& in, PlacedElements& out);
    // The targets whose element stands elsewhere (beyond 1e-5) go to moved, and where it
    // stands now to previous. An element listed again is ignored.
    void CollectMovedElements(const PlacedElements& targets, PlacedElements& moved, PlacedElements* previous);
    // Detaches the elements and places them again at the targets, connected where their
    // fields meet. False on a collision (the elements stay detached) or when a placement is
    // refused (the elements placed in this call are detached again).
    bool PlaceElements(const PlacedElements& targets, bool testCollisions);
    // Moves the elements that stand elsewhere; a refused move is rolled back. True when the
    // move stands, also when nothing had to move.
    bool SetElementTransformations(const PlacedElements& targets, bool testCollisions);
    bool MoveElements(const PlacedElements& targets);
    // Places again the elements a solver moved; a refused placement turns the solver's
    // result down and puts them back where they stood when it started.
    void CommitSolverMoves(MoveTogetherSolverContext* context, bool* accepted);
    // The parts' elements leave this scene and stand in target where they stand now; the
    // bricks whose elements all left go with them.
    void ExtractElementsTo(const BasicArray<RefPointer<Part>>& parts, Scene* target);
    // Merge, unless other holds nothing.
    void MergeIfNotEmpty(Scene* other, const ConnectionResult& placement);
    // Has the physics move the two rigid elements until the two field frames meet; an
    // axle only has to reach the other axle's line. The solver runs as the active one and
    // commits into this scene when accepted; null when none could be made.
    InterfacePointer<MoveTogetherPhysicsSolver> SolveMoveTogether(const MoveTogetherTarget& a,
                                                                  const MoveTogetherTarget& b);
    // Has the physics scene run an anchor solver for callback (the pull tools' callbacks);
    // false when it made none.
    bool InstallAnchorSolver(AnchorPhysicsSolverCallback* callback);
    // The callbacks of the pull tools, each running a new anchor solver of this scene
    // (a running solver is stopped first); null when the physics made no solver.
    InterfacePointer<StringPullSolverCallback> CreateStringPullSolverCallback();
    InterfacePointer<ClickPullSolverCallback> CreateClickPullSolverCallback();
    // The geometries of a field point that may overlap while it moves into place.
    static void CollectIgnoredGeometries(const MoveTogetherTarget& target,
                                         BasicArray<PhysicsGeometryIdentifier>& out);

    // Merging and copying between scenes (SceneMerge.cpp, SceneCopy.cpp).
    using CopyMaps = SceneCopyMaps;
    // What CopyBricks copies besides the bricks.
    enum CopyFlags : u32
    {
        CopySceneBehaviors = 1,
        CopyGroupsAndTheirBehaviors = 2,
        CopyBrickBehaviors = 4,
        CopyPartBehaviors = 8,
        CopyElementBehaviors = 0x10,
    };
    // Moves everything of other into this scene, other's content moved by
    // placement.transformation, and connects it along placement.connections; the bodies
    // move with their rigid elements and the movable joints are made anew between them.
    // The placement is not tested: it comes from a cast or a connection test. other is
    // left empty.
    void Merge(Scene* other, const ConnectionResult& placement);
    // A copy of the brick with its parts, elements, materials and decorations, in no
    // scene, recorded in maps; without a reference.
    static Brick* CopyBrick(BrickConnect* connect, Brick* brick, CopyMaps& maps);
    // Copies into target (never this scene) and batch-inserts the copies where the
    // originals stand, without a collision test. Copies that do not fit are dropped and
    // left out of maps. Groups are re-made when copyGroups is set or flags asks for them.
    void CopyBricks(const BasicArray<RefPointer<Brick>>& bricks, Scene* target, CopyMaps& maps,
                    bool copyGroups, u32 flags);
    // Whole bricks: each brick of the parts once.
    void CopyParts(const BasicArray<Part*>& parts, Scene* target, CopyMaps& maps, bool copyGroups, u32 flags);
    // On the target: re-makes the groups of the copied parts with their ancestors, names
    // and placements, and puts the copies into them.
    void CopyGroups(CopyMaps& maps);
    // On the target: copies the behaviours flags selects; the scene's own come from source.
    void CopyBehaviors(CopyMaps& maps, u32 flags, Scene* source);
    // Takes the groups with their sub-groups into this scene.
    void AdoptBrickGroups(const BasicArray<RefPointer<BrickGroup>>& groups);

private:
    void JoinPrimitiveRigidElements(const BasicArray<PrimitiveConnection*>& movable,
                                    BasicArray<RefPointer<PrimitiveRigidConnection>>& pendingPrimitive,
                                    BasicArray<RefPointer<RigidConnection>>& pendingRigid);
    void JoinRigidElements(BasicArray<RefPointer<PrimitiveRigidConnection>>& pendingPrimitive,
                           BasicArray<RefPointer<RigidConnection>>& pendingRigid);
    void TestRigidConnectionLoop(RigidConnection* connection,
                                 BasicArray<RefPointer<RigidConnection>>& newPending);
    bool IsRigidDesign(u32 designID) const;
    // Parts of Clear.
    void DissolveRigidElement(RigidElement* rigid);
    void RegisterBehaviorsOf(PrimitiveElement* element);
    // After a refused placement: every target element still out of the structure goes in
    // without a collision test, connected where its fields allow, else standing alone, so
    // that no brick drops out of the model.
    void ReinsertDetached(const PlacedElements& targets);
    // The bricks of parts whose elements all left this scene are listed in target instead.
    void MoveExtractedBricks(const BasicArray<RefPointer<Part>>& parts, Scene* target);
    static void DropPrimitiveConnection(PrimitiveConnection* connection);

    // The phases of BatchInsert; each answers false when the progress callback cancelled.
    // What one batch placed, so that a cancel takes back exactly that.
    struct BatchPlacement
    {
        BasicArray<RefPointer<PrimitiveElement>> elements;
        BasicArray<RefPointer<Brick>> bricks;
        // Bricks that did not fit; their elements placed so far stay in the structure.
        BasicArray<RefPointer<Brick>> failed;
    };
    // The phases inside the update bracket; false when the batch was refused or cancelled.
    bool RunBatchPhases(const BasicArray<RefPointer<Brick>>& inserted,
                        BatchInsertPhysicsCollisionCallback& collisions,
                        BatchInsertProgressCallback* progress, bool testCollision, BatchPlacement& placement);
    bool TestBatchCollisions(const BasicArray<RefPointer<Brick>>& inserted,
                             BatchInsertPhysicsCollisionCallback& collisions,
                             BatchInsertProgressCallback* progress);
    // Inside the physics bracket, which stays open.
    bool PlaceBatch(const BasicArray<RefPointer<Brick>>& inserted,
                    const BatchInsertPhysicsCollisionCallback& collisions,
                    BatchInsertProgressCallback* progress, bool testCollision, BatchPlacement& placement);
    void DetachFailedBricks(const BasicArray<RefPointer<Brick>>& failed);
    // Ends the physics bracket; on a cancel it stays open.
    bool BuildBatchPhysics(BatchInsertProgressCallback* progress, bool testCollision);
    // Ends the physics bracket.
    void CancelBatch(const BatchPlacement& placement);
    // One batch of LoadFromStorageScene; false when the callback cancelled.
    bool LoadBatch(const StorageScene2& stored, u32 begin, u32 end, StorageToSceneMaps& maps,
                   StoredBrickList& unplaceable, StoredBrickList& missing, BrickDatabase* database,
                   LoadCallback* callback, BatchInsertCollisionObserver* observer, StorageScene2* refusedDump);

    VisualDebugger* visualDebugger = nullptr;
    RefPointer<BrickConnect> brickConnect;
    InterfacePointer<BaseBrickPhysics> physics;
    InterfacePointer<BaseBrickPhysicsScene> physicsScene;
    BasicArray<RefPointer<HingedElement>> hingedElements;
    // Declared after the hinged elements, so that it goes first and lets go of them.
    RigidElementIndex rigidElementIndex;
    BasicArray<RefPointer<Brick>> bricks;
    BasicArray<RefPointer<PrimitiveElement>> primitiveElements;
    BasicArray<RefPointer<BrickGroup>> groups;
    BasicArray<RigidElement*> newRigidElements;
    BasicArray<RigidElement*> changedRigidElements;
    BasicArray<RigidElement*> removedRigidElements;
    // What the two lists above hold, so that a large load does not search them for every mark.
    std::unordered_set<const RigidElement*> newRigidElementSet;
    std::unordered_set<const RigidElement*> changedRigidElementSet;
    // The same for the removed ones: clearing a large model marks every body removed.
    std::unordered_set<const RigidElement*> removedRigidElementSet;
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
    ConnectionManipulator* activeManipulator = nullptr;

public:
    // Casting dragged bricks (SceneCast.cpp). This is the model's scene; the cast scene
    // holds the dragged bricks, which a drag transformation T puts at T times their own
    // placement. Between BeginCast and EndCast tested transformations are remembered both
    // ways, two transformations within 0.001 in every entry counting as one.
    struct Matrix3DLess
    {
        bool operator()(const Matrix3D& a, const Matrix3D& b) const { return a.IsLess(b, 0.001f); }
    };
    // keyElement is the dragged element under the pointer, or none.
    void BeginCast(Scene* castScene, PrimitiveElement* keyElement, bool keyElementOnly);
    void EndCast();
    bool CanConnectToTarget(const Matrix3D& transformation, ConnectionResult& result);
    // A snap near transformation; the unmoved transformation's test when none is near.
    bool CastSphere(const Matrix3D& transformation, float maxDistance, ConnectionResult& result,
                    bool* fallback);
    // A snap along the pointer's viewing ray (origin the eye, direction of unit length). On
    // false, *fallback tells whether result.transformation holds the refused snap nearest
    // the viewer.
    bool CastCone(const Vector3& origin, const Vector3& direction, const Matrix3D& transformation,
                  float maxDistance, ConnectionResult& result, bool* fallback);
    bool CanConnectScene(Scene* other, const Matrix3D& transformation, ConnectionResult& result);
    bool TestCastTransformation(const Matrix3D& transformation, ConnectionResult& result);
    Scene* GetCastScene() const { return castScene.Get(); }

private:
    // The elements a search tries, the key element first.
    BasicArray<PrimitiveElement*> GetCastElementsToTry() const;
    bool ContinueCastAlongAxle(const Vector3& origin, const Vector3& direction,
                               const Matrix3D& transformation, float maxDistance, ConnectionResult& result);
    PrimitiveElement* GetKeyElement() const;

    RefPointer<Scene> castScene;
    BasicSet<Matrix3D, Matrix3DLess> refusedTransformations;
    BasicMap<Matrix3D, BasicArray<PrimitiveConnectionInfo>, Matrix3DLess> connectionCache;
    u32 keyElementIndex = 0;
    bool keyElementOnly = false;
    ConnectionResult castResult;

public:
    // Spheres around every collision volume of the placed elements, in world space, each
    // volume grown by margin: a sphere volume as itself, a box as its eight corners
    // (radius 0), a capsule as the spheres at its two ends. The views fit cameras to them.
    void GetCollisionVolumePoints(BasicArray<Sphere>& out, float margin) const;
    // The same spheres handed over one at a time, element by element.
    using SphereSink = std::function<void(const Sphere&)>;
    void VisitCollisionVolumePoints(float margin, const SphereSink& sink) const;
    // Every primitive element with its world placement, in the same order.
    using PlacedElementSink = std::function<void(const PrimitiveElement&, const Matrix3D&)>;
    void VisitPlacedElements(const PlacedElementSink& placed) const;
    // One element's spheres as above, placed by world; with everyConfiguration, those of every
    // configuration its stud shapes may take instead of those they show now.
    static void VisitElementVolumePoints(const PrimitiveElement& element, const Matrix3D& world, float margin,
                                         const SphereSink& sink, bool everyConfiguration = false);

    // Developer views (SceneDebugInfo.cpp, SceneStatistics.cpp). Lines and solid
    // triangles go into info; without a colour one random colour serves the whole call.
    static void AddDebugBox(const BoundingBox& box, const Matrix3D& transformation, const Color* colour,
                            SimplePhysicsSceneDebugInfo* info, bool solid);
    static void AddDebugSphere(const Sphere& sphere, const Matrix3D& transformation, const Color* colour,
                               SimplePhysicsSceneDebugInfo* info, bool solid);
    // What the flags bits draw, one bit each.
    enum DebugFlags : u32
    {
        DebugConnectionFields = 0x1,
        DebugCollisionVolumesEach = 0x2,
        DebugCollisionVolumesPerElement = 0x4,
        DebugFlexAxes = 0x8,
        DebugRigidBox = 0x10,
        DebugRigidSphere = 0x20,
        DebugPrimitiveRigidBox = 0x40,
        DebugPrimitiveRigidSphere = 0x80,
        DebugBoneBox = 0x100,
        DebugElementSphere = 0x200,
        DebugGrowVolumes = 0x400,
        DebugVolumesAsLines = 0x800,
    };
    // A new picture with one reference for the caller; parts, when given, limits the
    // elements drawn to theirs.
    SimplePhysicsSceneDebugInfo* CreatePhysicsDebugInfo(RigidElement* rigid, u32 flags,
                                                       const BasicArray<RefPointer<Part>>* parts,
                                                       const Matrix3D& transformation);
    // Every rigid element where its body stands, moved by move; the random colours repeat
    // from call to call.
    SimplePhysicsSceneDebugInfo* CreateCastDebugInfo(u32 flags, const Matrix3D& move);
    void AddRigidElementDebugInfo(RigidElement* rigid, const Matrix3D& transformation, u32 flags,
                                  const BasicArray<RefPointer<Part>>* parts, SimplePhysicsSceneDebugInfo* info);

    // What the scene is made of; every connection counted once.
    struct Statistics
    {
        u32 hingedElements = 0;
        u32 rigidElements = 0;
        u32 rigidConnections = 0;
        u32 primitiveRigidElements = 0;
        u32 primitiveRigidConnections = 0;
        u32 primitiveElements = 0;
        u32 primitiveConnections = 0;
        u32 connectionFields = 0;
        u32 fieldConnections = 0;
        u32 uniqueBricks = 0;
        u32 uniqueParts = 0;
        u32 uniqueBones = 0;
        u32 uniqueMaterials = 0;
        u32 uniqueDecorations = 0;
        u32 instanceBricks = 0;
        u32 instanceParts = 0;
        u32 instanceBones = 0;
        u32 instanceMaterials = 0;
        u32 instanceDecorations = 0;
        u32 defaultCollisionVolumes = 0;
        u32 activeCollisionVolumes = 0;
    };
    void GetStatistics(Statistics& out) const;
};

} // namespace VARO
