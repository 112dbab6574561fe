/*
 * Keeps the scene's lists and collects what changed in them until the observers are told. The Mark
 * methods sort each change into an added, changed or removed list, and an edit made between
 * BeginUpdate and EndUpdate is sent when the outermost bracket closes. Both Notify...Changes
 * methods move their lists into locals before calling the observers, so marks made during the call
 * start a new round. Hinged elements carry their own list index, which adding, finding and
 * removing them must keep in step.
 */
#include "Connectivity/Scene.h"

#include "Base/Assertions.h"
#include "Base/Geometry/BoundingBox.h"
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/HingedElement.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/RigidElement.h"
#include "ConnectionFields/VisualDebugger.h"

#include <utility>

namespace VARO {

Scene::Scene(BrickConnect* creator, BaseBrickPhysics* physicsObject, BaseBrickPhysicsScene* scenePhysics)
    : brickConnect(creator), physics(physicsObject), physicsScene(scenePhysics)
{
}

Scene::~Scene()
{
    // The physics scene goes before the physics object that made it.
    physicsScene.Reset();
    physics.Reset();
    SetVisualDebugger(nullptr);
}

void Scene::FinalRelease()
{
    // Goes first, so that whatever Clear would announce finds no observer left.
    DetachAllObservers();
    Clear();
    Object::FinalRelease();
}

void Scene::GetBoundingBox(BoundingBox& box, bool world)
{
    if (hingedElements.IsEmpty())
    {
        box = BoundingBox(0, 0, 0, 0, 0, 0);
        return;
    }
    // Starts from the empty box, not the zero box: an element spanning 5 to 6 in x would otherwise
    // give 0 to 6, dragging in the origin.
    box.SetEmpty();
    for (const RefPointer<HingedElement>& element : hingedElements)
    {
        BoundingBox elementBox;
        element->GetBoundingBox(elementBox, world);
        box.Union(elementBox);
    }
}

u32 Scene::RunSolver(float timeStep)
{
    if (!physicsScene->GetActiveSolver())
        return SolverStatus::NoSolver;
    const u32 status = physicsScene->RunSolver(timeStep);
    // Sent whatever the status says.
    NotifyElementsMoved();
    return status;
}

bool Scene::StopSolver(bool accept)
{
    // A caller cannot tell this false from a false decision of the physics scene below.
    if (!physicsScene->GetActiveSolver())
        return false;
    const bool decision = physicsScene->StopSolver(accept);
    NotifyElementsMoved();
    return decision;
}

void Scene::SetVisualDebugger(VisualDebugger* debugger)
{
    if (debugger == visualDebugger)
        return;
    if (debugger)
        debugger->AddRef();
    // The member already points to the new debugger when the old one loses its reference.
    VisualDebugger* old = std::exchange(visualDebugger, debugger);
    if (old)
        old->Release();
}

void Scene::BeginUpdate()
{
    // A nested bracket leaves the section alone, so it keeps what the outer one has drawn.
    if (updateDepth == 0 && visualDebugger)
        visualDebugger->ClearSection(VisualDebugger::SceneSection);
    ++updateDepth;
}

void Scene::EndUpdate()
{
    VARO_ASSERT(updateDepth > 0, "EndUpdate without BeginUpdate");
    // Must come before UpdateStructure, because NotifyGroupChanges does nothing while the depth is
    // not 0. Going from 2 to 1 sends nothing; going from 1 to 0 does.
    --updateDepth;
    if (updateDepth == 0)
        UpdateStructure();
}

void Scene::NotifyElementsMoved()
{
    Notify(&SceneObserver::OnElementsMoved);
}

RigidElement* Scene::CreateRigidElement(const Matrix3D& transformation)
{
    auto body = InterfacePointer<BaseBrickPhysicsRigidElement>::Adopt(physics->CreateRigidElement());
    // Has to happen before the body is moved into the element, which takes the pointer out of this
    // local.
    physicsScene->AddRigidElement(body.Get(), transformation);
    auto* element = new RigidElement(std::move(body));
    MarkRigidElementNew(element);
    return element;
}

void Scene::MarkRigidElementNew(RigidElement* element)
{
    // The set answers whether the element is listed, the array keeps the order; every edit has to
    // touch both.
    if (newRigidElementSet.insert(element).second)
        newRigidElements.Append(element);
}

void Scene::MarkRigidElementChanged(RigidElement* element)
{
    if (!element || newRigidElementSet.count(element) != 0)
        return;
    if (changedRigidElementSet.insert(element).second)
        changedRigidElements.Append(element);
}

// Call it while the caller still holds a reference: the one that keeps the element alive is only
// taken at the end.
void Scene::MarkRigidElementRemoved(RigidElement* element)
{
    // The observers never heard of this one, so it leaves no trace, and no reference is kept for
    // it.
    if (newRigidElementSet.erase(element) != 0)
    {
        newRigidElements.Remove(element);
        return;
    }
    if (changedRigidElementSet.erase(element) != 0)
        changedRigidElements.Remove(element);
    if (!removedRigidElementSet.insert(element).second)
        return;
    removedRigidElements.Append(element);
    removedRigidElementsHeld.Append(RefPointer<RigidElement>(element));
}

void Scene::NotifyRigidElementChanges()
{
    // Taken out first: what the observers mark while they are told goes to the next round.
    const BasicArray<RigidElement*> added = std::move(newRigidElements);
    const BasicArray<RigidElement*> changed = std::move(changedRigidElements);
    const BasicArray<RigidElement*> removed = std::move(removedRigidElements);
    BasicArray<RefPointer<RigidElement>> held = std::move(removedRigidElementsHeld);
    newRigidElements.Clear();
    changedRigidElements.Clear();
    // The sets empty together with their arrays; an entry left behind would make the next mark of
    // that element look like a duplicate and be lost.
    newRigidElementSet.clear();
    changedRigidElementSet.clear();
    removedRigidElementSet.clear();
    removedRigidElements.Clear();
    removedRigidElementsHeld.Clear();
    Notify(&SceneObserver::OnRigidElementsChanged, added, changed, removed);
    // The removed elements may die now, after everybody heard of them.
    held.Clear();
}

void Scene::MarkGroupChanged(BrickGroup* group)
{
    const RefPointer<BrickGroup> entry(group);
    // An added group is reported as added only; its later changes need no entry of their own.
    if (addedGroups.Contains(entry))
        return;
    changedGroups.AppendUnique(entry);
}

void Scene::MarkGroupTopLevelChanged(BrickGroup* group)
{
    const RefPointer<BrickGroup> entry(group);
    if (addedGroups.Contains(entry))
        return;
    topLevelChangedGroups.AppendUnique(entry);
}

void Scene::MarkGroupAdded(BrickGroup* group)
{
    const RefPointer<BrickGroup> entry(group);
    addedGroups.Append(entry);
    // Changes marked before the addition are covered by it.
    changedGroups.RemoveUnordered(entry);
    topLevelChangedGroups.RemoveUnordered(entry);
}

void Scene::MarkGroupRemoved(BrickGroup* group)
{
    const RefPointer<BrickGroup> entry(group);
    addedGroups.RemoveUnordered(entry);
    changedGroups.RemoveUnordered(entry);
    topLevelChangedGroups.RemoveUnordered(entry);
    removedGroups.AppendUnique(entry);
}

void Scene::NotifyGroupChanges()
{
    // Inside a bracket the lists stay as they are for the outermost EndUpdate.
    if (updateDepth != 0)
        return;
    if (addedGroups.IsEmpty() && changedGroups.IsEmpty() && topLevelChangedGroups.IsEmpty() &&
        removedGroups.IsEmpty())
        return;
    // Taken out first, so that an observer that changes groups starts a round of its own.
    BasicArray<RefPointer<BrickGroup>> added = std::move(addedGroups);
    BasicArray<RefPointer<BrickGroup>> changed = std::move(changedGroups);
    BasicArray<RefPointer<BrickGroup>> topLevelChanged = std::move(topLevelChangedGroups);
    BasicArray<RefPointer<BrickGroup>> removed = std::move(removedGroups);
    addedGroups.Clear();
    changedGroups.Clear();
    topLevelChangedGroups.Clear();
    removedGroups.Clear();
    Notify(&SceneObserver::OnBrickGroupsChanged, added, changed, topLevelChanged, removed);
    // These may be the last references to removed groups, so they are dropped only after the
    // notification.
    added.Clear();
    changed.Clear();
    topLevelChanged.Clear();
    removed.Clear();
}

void Scene::AddTopLevelGroup(BrickGroup* group)
{
    groups.Append(RefPointer<BrickGroup>(group));
}

bool Scene::RemoveTopLevelGroup(BrickGroup* group)
{
    // The ordered Remove, so the remaining top-level groups keep their sequence.
    return groups.Remove(RefPointer<BrickGroup>(group));
}

void Scene::RegisterBehavior(Behavior* behavior)
{
    // Registrations are not counted: after two of them, a single UnregisterBehavior takes the
    // behaviour out.
    behaviorsInUse.AppendUnique(RefPointer<Behavior>(behavior));
}

void Scene::UnregisterBehavior(Behavior* behavior)
{
    behaviorsInUse.RemoveUnordered(RefPointer<Behavior>(behavior));
}

void Scene::AddHingedElement(HingedElement* element)
{
    hingedElements.Append(RefPointer<HingedElement>(element));
    element->SetPositionInScene(hingedElements.GetSize() - 1);
    elementsChanged = true;
}

u32 Scene::FindHingedElement(const HingedElement* element) const
{
    const u32 position = element->GetPositionInScene();
    // The stored index counts only if the entry there is this very element; an index left over
    // from an earlier removal or from another scene fails the test. No search is needed.
    if (position < hingedElements.GetSize() && hingedElements[position].Get() == element)
        return position;
    return BasicArray<RefPointer<HingedElement>>::npos;
}

void Scene::RemoveHingedElement(HingedElement* element)
{
    // The list may hold the last reference, so this one keeps the element alive to the end of the
    // method.
    RefPointer<HingedElement> keep(element);
    const u32 position = FindHingedElement(element);
    if (position == BasicArray<RefPointer<HingedElement>>::npos)
        return;
    hingedElements.EraseUnordered(position);
    // With 5 entries, removing index 1 brings the entry from 4 to 1, which must learn its new
    // index. Removing index 4 leaves 4 entries and moves none, so the test fails.
    if (position < hingedElements.GetSize())
        hingedElements[position]->SetPositionInScene(position);
    elementsChanged = true;
}

} // namespace VARO
