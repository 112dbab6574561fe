/*
 * Puts bricks and single elements into a scene, takes them out again and manages brick groups.
 * Insert first gives each element a rigid and hinged structure of its own and then lets the
 * connections join these. Remove gathers elements and hands them to one detach call, whereas Clear
 * dissolves each rigid element directly and empties the scene's lists afterwards. Insert, Remove
 * and Clear all end the active manipulator before they touch the structure.
 */
#include "Base/TimeSampler.h"
#include "Base/TimeSamplerScope.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/ConnectionManipulator.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

namespace VARO {

namespace {

// Drops a connection of a scene being cleared. Unlike Scene::DropPrimitiveConnection it
// leaves the stud collision shapes as the connection set them: rebuilding the shapes of
// bricks whose bodies all go is a large part of clearing a big model for nothing.
void DropWhileClearing(PrimitiveConnection* connection)
{
    // Erasing the connection from both elements below may release the last other references, so
    // one is held until the end.
    RefPointer<PrimitiveConnection> keep(connection);
    PrimitiveElement* first = connection->GetElementA();
    PrimitiveElement* second = connection->GetElementB();
    BaseBrickPhysicsPrimitiveElement* firstVolumes = first->GetPhysicsElement();
    BaseBrickPhysicsPrimitiveElement* secondVolumes = second->GetPhysicsElement();
    for (const PrimitiveConnection::Connection& pair : connection->GetConnections())
    {
        pair.fieldA->Disconnect(pair.fieldB, pair.indices);
        // Runs once for each field pair that excludes collision, and only when both elements have
        // physics volumes.
        if (pair.attributes->excludeCollision && firstVolumes && secondVolumes)
            firstVolumes->Unlink(secondVolumes);
    }
    // Must follow the loop, which still needs the field pairs to disconnect them.
    connection->ClearConnections();
    if (PrimitiveRigidConnection* link = connection->GetPrimitiveRigidConnection())
        link->RemovePrimitiveConnection(connection);
    first->EraseConnection(second);
    second->EraseConnection(first);
}

// The function-local static is built on the first call, and later calls share it, so timings
// gather in one sampler. The other two samplers work alike.
TimeSampler& InsertSampler()
{
    static TimeSampler sampler(String("Scene::Insert"), false);
    return sampler;
}

TimeSampler& RemoveSampler()
{
    static TimeSampler sampler(String("Scene::Remove(Brick/Bricks)"), false);
    return sampler;
}

TimeSampler& ClearSampler()
{
    static TimeSampler sampler(String("Scene::Clear"), false);
    return sampler;
}

// Everything the clear takes out of the physics scene leaves its lists in one pass.
class BulkRemovalScope
{
public:
    explicit BulkRemovalScope(BaseBrickPhysicsScene& physicsScene) : scene(physicsScene) { scene.BeginBulkRemoval(); }
    ~BulkRemovalScope() { scene.EndBulkRemoval(); }
    // Not copyable, since a copy's destructor would end the same bulk removal a second time.
    BulkRemovalScope(const BulkRemovalScope&) = delete;
    BulkRemovalScope& operator=(const BulkRemovalScope&) = delete;

private:
    BaseBrickPhysicsScene& scene;
};

void AppendBrickOnce(Brick* brick, BasicArray<RefPointer<Brick>>& bricks)
{
    if (brick)
        bricks.AppendUnique(RefPointer<Brick>(brick));
}

} // namespace

void Scene::EndActiveManipulator()
{
    if (ConnectionManipulator* manipulator = activeManipulator)
    {
        // Cleared before End runs, so that a call coming back here from End finds no manipulator
        // and does not end it twice.
        activeManipulator = nullptr;
        manipulator->End();
    }
}

// Merges the two primitive rigid elements only when both exist, differ and the joint is rigid. The
// connection then goes to JoinPrimitiveRigidElements in any case, along with the pending lists
// that were offered to Merge.
void Scene::WeldPrimitiveConnection(PrimitiveConnection* connection)
{
    RefPointer<PrimitiveConnection> keep(connection);
    PrimitiveRigidElement* a = connection->GetElementA()->GetPrimitiveRigidElement();
    PrimitiveRigidElement* b = connection->GetElementB()->GetPrimitiveRigidElement();
    BasicArray<RefPointer<PrimitiveRigidConnection>> pendingPrimitive;
    BasicArray<RefPointer<RigidConnection>> pendingRigid;
    if (a && b && a != b && connection->GetJointType() == PrimitiveJointType::Rigid)
        a->Merge(b, pendingPrimitive, pendingRigid);
    BasicArray<PrimitiveConnection*> movable;
    movable.Append(connection);
    JoinPrimitiveRigidElements(movable, pendingPrimitive, pendingRigid);
}

void Scene::Insert(Brick* brick, const ConnectionResult& result)
{
    TimeSamplerScope timed(InsertSampler());
    EndActiveManipulator();
    UpdateScope update(this);
    PhysicsScene::UpdateScope physicsUpdate(*physicsScene);
    for (const RefPointer<Part>& part : brick->GetParts())
    {
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (!element)
                continue;
            AddToPrimitiveElementList(element.Get());
            // The stored transformation is relative to the brick here: with pure shifts, a brick
            // placed at x = 5 and an element stored at x = 1 give x = 6.
            CreateHingedElement(element.Get(), result.transformation * element->GetStoredTransformation());
            RegisterBehaviorsOf(element.Get());
        }
    }
    AddToBrickList(brick);
    // Comes after the loop because the connections join structures that each new element must
    // already have.
    AddPrimitiveConnections(result.connections);
    elementsChanged = true;
}

// Builds the structure for one unconnected element from the inside out: a primitive rigid element,
// then a hinged element known to the scene, then the rigid element that ties the two together.
void Scene::CreateHingedElement(PrimitiveElement* element, const Matrix3D& transformation)
{
    RefPointer<PrimitiveRigidElement> group(CreatePrimitiveRigidElement(element, transformation));
    RefPointer<HingedElement> hinged = Make<HingedElement>(this);
    AddHingedElement(hinged.Get());
    CreateRigidElementFor(group.Get(), transformation, hinged.Get());
}

void Scene::InsertPrimitiveElement(PrimitiveElement* element, const ConnectionResult& result)
{
    if (!result.connections.IsEmpty())
    {
        // Set before the connections are added, so that joining already finds the element at its
        // intended place.
        element->SetStoredTransformation(result.transformation);
        AddPrimitiveConnections(result.connections);
    }
    // Joining through connections may leave it without a structure when none of them
    // reached it (all pairs lay among elements already placed).
    if (!element->GetPrimitiveRigidElement())
        CreateHingedElement(element, result.transformation);
    AddToPrimitiveElementList(element);
    RegisterBehaviorsOf(element);
}

// Runs once per element, so behaviors of the part and brick are passed on repeatedly: a brick with
// two elements hands over its own twice.
void Scene::RegisterBehaviorsOf(PrimitiveElement* element)
{
    for (const RefPointer<Behavior>& behavior : element->GetBehaviors())
        RegisterBehavior(behavior.Get());
    Part* part = element->GetPart();
    if (!part)
        return;
    for (const RefPointer<Behavior>& behavior : part->GetBehaviors())
        RegisterBehavior(behavior.Get());
    if (Brick* brick = part->GetBrick())
    {
        for (const RefPointer<Behavior>& behavior : brick->GetBehaviors())
            RegisterBehavior(behavior.Get());
    }
}

// Opens no UpdateScope itself; RemoveBricks and Reinsert open one around the call. The removed
// array must be separate from the scene's bricks list, which shrinks during the loop.
void Scene::Remove(const BasicArray<RefPointer<Brick>>& removed, bool physicsBracket)
{
    TimeSamplerScope timed(RemoveSampler());
    EndActiveManipulator();
    BasicArray<RefPointer<PrimitiveElement>> elements;
    elements.Reserve(removed.GetSize() * 2);
    for (const RefPointer<Brick>& brick : removed)
    {
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            for (const RefPointer<Behavior>& behavior : part->GetBehaviors())
                UnregisterBehavior(behavior.Get());
            for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            {
                if (!element)
                    continue;
                // Behaviors are unregistered even for elements that the check below leaves out of
                // the detach.
                for (const RefPointer<Behavior>& behavior : element->GetBehaviors())
                    UnregisterBehavior(behavior.Get());
                // Only what stands in this scene's structure can be taken out of it.
                if (element->GetPrimitiveRigidElement() && primitiveElements.Contains(element))
                    elements.Append(element);
            }
        }
        bricks.RemoveUnordered(brick);
        for (const RefPointer<Behavior>& behavior : brick->GetBehaviors())
            UnregisterBehavior(behavior.Get());
    }
    DetachPrimitiveElements(elements, physicsBracket);
}

void Scene::RemoveBricks(const BasicArray<RefPointer<Brick>>& removed)
{
    if (removed.IsEmpty())
        return;
    UpdateScope update(this);
    Remove(removed, true);
}

// Takes out every brick named by the connections and inserts them again as one batch. Connections
// A-B and B-C yield A, B and C once each. The collection's references keep the bricks alive while
// they are outside the scene.
void Scene::Reinsert(const ConnectionResult& connections, BasicArray<RefPointer<Brick>>& notPlaced)
{
    BasicArray<RefPointer<Brick>> collection;
    for (const PrimitiveConnectionInfo& info : connections.connections)
    {
        if (info.elementA && info.elementA->GetPart())
            AppendBrickOnce(info.elementA->GetPart()->GetBrick(), collection);
        if (info.elementB && info.elementB->GetPart())
            AppendBrickOnce(info.elementB->GetPart()->GetBrick(), collection);
    }
    if (!collection.IsEmpty())
    {
        // This scope closes before BatchInsert starts, so removal and insertion are separate
        // updates.
        UpdateScope update(this);
        Remove(collection, true);
    }
    BatchInsert(collection, notPlaced, nullptr, false, nullptr);
}

// Takes one rigid element apart down to loose elements. World placements are stored first, while
// the rigid element and its groups still hold their transformations; after that the volumes,
// connections and memberships go, and finally the physics body.
void Scene::DissolveRigidElement(RigidElement* rigid)
{
    RefPointer<RigidElement> keep(rigid);
    Matrix3D rigidWorld;
    rigid->GetWorldTransformation(rigidWorld);
    MarkRigidElementRemoved(rigid);
    // Takes the first connection until none is left, which relies on Dissolve removing it from
    // this list.
    while (!rigid->GetConnections().IsEmpty())
        rigid->GetConnections().GetConnection(0)->Dissolve();
    BaseBrickPhysicsRigidElement* body = rigid->GetPhysicsElement();
    // A copy, so the groups stay alive and can be walked again after they leave the rigid element.
    const BasicArray<RefPointer<PrimitiveRigidElement>> welded = rigid->GetPrimitiveRigidElements();
    // Out of the body together: one by one from the front moves the rest each time.
    BasicArray<BaseBrickPhysicsPrimitiveElement*> leavingBody;
    for (const RefPointer<PrimitiveRigidElement>& group : welded)
    {
        while (!group->GetConnections().IsEmpty())
            group->GetConnections().GetConnection(0)->Dissolve();
        for (const RefPointer<PrimitiveElement>& element : group->GetPrimitiveElements())
        {
            // Turns a placement within the group into a world placement, so it must run once per
            // element. With pure shifts of 10 for the rigid element, 2 for the group and 1 for the
            // element, 13 is stored.
            element->SetStoredTransformation(rigidWorld * group->GetTransformation() *
                                             element->GetStoredTransformation());
            BaseBrickPhysicsPrimitiveElement* volumes = element->GetPhysicsElement();
            // Volumes that belong to another body, or to none, are left alone.
            if (body && volumes && volumes->GetRigidElement() == body)
                leavingBody.Append(volumes);
        }
    }
    if (body)
        body->RemovePrimitiveElements(leavingBody);
    for (const RefPointer<PrimitiveRigidElement>& group : welded)
    {
        const BasicArray<RefPointer<PrimitiveElement>> members = group->GetPrimitiveElements();
        for (const RefPointer<PrimitiveElement>& element : members)
        {
            while (!element->GetConnections().IsEmpty())
                DropWhileClearing(element->GetConnections().GetConnection(0));
            element->SetPrimitiveRigidElement(nullptr);
        }
        // All at once: one by one from the front moves the rest of the list each time.
        group->RemoveAllPrimitiveElements();
    }
    rigid->RemoveAllPrimitiveRigidElements();
    if (body && body->GetScene())
        physicsScene->RemoveRigidElement(body);
}

void Scene::Clear()
{
    TimeSamplerScope timed(ClearSampler());
    UpdateScope update(this);
    EndActiveManipulator();
    PhysicsScene::UpdateScope physicsUpdate(*physicsScene);
    // Scopes close in reverse order: the bulk removal ends first, then the physics update, then
    // the scene's update.
    BulkRemovalScope bulkRemoval(*physicsScene);
    while (!groups.IsEmpty())
        RemoveBrickGroup(groups[0].Get());
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        // Copied so that dissolving cannot disturb the walk; the references last until the hinged
        // element has released its own.
        const BasicArray<RefPointer<RigidElement>> rigids = hinged->GetRigidElements();
        for (const RefPointer<RigidElement>& rigid : rigids)
            DissolveRigidElement(rigid.Get());
        hinged->ReleaseRigidElements();
    }
    hingedElements.Clear();
    primitiveElements.Clear();
    bricks.Clear();
    ClearBehaviors();
    behaviorsInUse.Clear();
    elementsChanged = true;
}

BrickGroup* Scene::CreateBrickGroup(BrickGroup* parent, const BasicArray<Part*>& parts)
{
    // Declared first: the bracket ends while the group is still held here.
    RefPointer<BrickGroup> group;
    UpdateScope update(this);
    // Without a brickConnect there is no group, and the parts given are then taken out of whatever
    // group they had.
    group = brickConnect ? brickConnect->CreateBrickGroup(this) : nullptr;
    if (group)
    {
        if (!parent)
            AddTopLevelGroup(group.Get());
        else
            group->SetParentGroup(parent);
    }
    for (Part* part : parts)
    {
        if (!group)
        {
            part->SetGroup(nullptr);
            continue;
        }
        if (part->GetGroup() != group.Get())
            part->SetGroup(group.Get());
    }
    if (group)
        MarkGroupAdded(group.Get());
    // The scene (or the parent) holds it now.
    return group.Get();
}

// Dissolves the group but keeps its contents: parts and subgroups move up to the parent, or to no
// group when there is none.
void Scene::RemoveBrickGroup(BrickGroup* group)
{
    // Holds the group through the unregistering at the end, since leaving the parent and the
    // scene's list may drop the other references.
    RefPointer<BrickGroup> keep(group);
    UpdateScope update(this);
    BrickGroup* parent = group->GetParent();
    // SetGroup changes the list being emptied, so the first entry is taken each time instead of
    // iterating.
    while (!group->GetParts().IsEmpty())
        group->GetParts()[0]->SetGroup(parent);
    while (!group->GetGroups().IsEmpty())
        group->GetGroups()[0]->SetParentGroup(parent);
    group->SetParentGroup(nullptr);
    MarkGroupRemoved(group);
    groups.RemoveUnordered(keep);
    group->SetScene(nullptr);
    for (const RefPointer<Behavior>& behavior : group->GetBehaviors())
        UnregisterBehavior(behavior.Get());
}

// Adds to out without clearing it. Null parts, parts without a brick and bricks already listed are
// skipped.
void Scene::CollectBricksOfParts(const BasicArray<Part*>& parts, BasicArray<RefPointer<Brick>>& out)
{
    for (Part* part : parts)
        AppendBrickOnce(part ? part->GetBrick() : nullptr, out);
}

} // namespace VARO
