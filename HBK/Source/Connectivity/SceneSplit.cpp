/*
 * Takes elements and connections out of the scene and splits the structure that they held
 * together. The structure has levels: primitive rigid elements lie in rigid elements, and these in
 * hinged elements. Callers first drop connections and note the touched members of each level, then
 * the split runs from the innermost level outwards, because a split on one level can name more
 * work for the next. A separate search finds the rigid elements that move together with a given
 * connection, by looking for closed loops.
 */
#include "Connectivity/HingedElement.h"
#include "Connectivity/PrimitiveConnection.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/PrimitiveRigidConnection.h"
#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidConnection.h"
#include "Connectivity/RigidElement.h"
#include "Connectivity/Scene.h"
#include "Connectivity/SceneGridNeighbours.h"

#include <vector>

namespace VARO {

namespace {

// Takes a reference to each listed item, so that the raw pointers stay valid while the structure
// is changed.
template <class T> BasicArray<RefPointer<T>> Held(const BasicArray<T*>& list)
{
    BasicArray<RefPointer<T>> held;
    for (T* item : list)
        held.Append(RefPointer<T>(item));
    return held;
}

bool Touches(const RigidConnection* connection, const RigidElement* element)
{
    return connection->GetRigidA() == element || connection->GetRigidB() == element;
}

// A run of items inside another list, by its first position, or npos.
u32 FindRun(const BasicArray<RigidConnection*>& inside, const BasicArray<RigidConnection*>& run)
{
    // An empty run would otherwise match at position 0, and the loop bound relies on the run being
    // no longer than the list.
    if (run.IsEmpty() || run.GetSize() > inside.GetSize())
        return BasicArray<RigidConnection*>::npos;
    // Only an unbroken stretch in the same order counts: {b, c} is found at 1 in {a, b, c, d}, but
    // {c, b} is not found.
    for (u32 start = 0; start + run.GetSize() <= inside.GetSize(); ++start)
    {
        u32 matched = 0;
        while (matched < run.GetSize() && inside[start + matched] == run[matched])
            ++matched;
        if (matched == run.GetSize())
            return start;
    }
    return BasicArray<RigidConnection*>::npos;
}

} // namespace

void Scene::DropPrimitiveConnection(PrimitiveConnection* connection)
{
    // The two elements' lists may hold the last references, and the connection is still used while
    // it is being unhooked.
    RefPointer<PrimitiveConnection> keep(connection);
    PrimitiveElement* first = connection->GetElementA();
    PrimitiveElement* second = connection->GetElementB();
    const bool grid = !connection->GetConnections().IsEmpty() &&
                      connection->GetConnections()[0].fieldA->GetKind() == ConnectionFieldKind::Planar;
    Scene* scene = first->GetScene();
    // Done while the connection is still in both elements' lists, before its fields are
    // disconnected.
    if (grid && scene)
        MarkGridNeighboursChanged(*scene, first, second);
    first->DisconnectFields(connection);
    // The link between the two primitive rigid elements must forget the connection before the
    // elements do.
    if (PrimitiveRigidConnection* link = connection->GetPrimitiveRigidConnection())
        link->RemovePrimitiveConnection(connection);
    first->EraseConnection(second);
    second->EraseConnection(first);
}

// Each element must be in a primitive rigid element on entry. Without the bracket the caller has
// to frame the physics update and set the changed flag itself.
void Scene::DetachPrimitiveElements(const BasicArray<RefPointer<PrimitiveElement>>& elements,
                                    bool physicsBracket)
{
    EndActiveManipulator();
    if (physicsBracket)
        physicsScene->BeginUpdate();
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        // The physics bodies are handled in a pass of their own, while every element still has its
        // group; the next loop clears those pointers.
        RigidElement* rigid = element->GetPrimitiveRigidElement()->GetRigidElement();
        BaseBrickPhysicsRigidElement* body = rigid->GetPhysicsElement();
        if (body && element->GetPhysicsElement() && element->GetPhysicsElement()->GetRigidElement() == body)
            body->RemovePrimitiveElement(element->GetPhysicsElement());
        MarkRigidElementChanged(rigid);
    }
    BasicArray<PrimitiveRigidElement*> primitiveRigids;
    BasicArray<RigidElement*> rigids;
    BasicArray<HingedElement*> hingeds;
    // Everything the lists name stays alive until the split is done.
    BasicArray<RefPointer<Object>> held;
    for (const RefPointer<PrimitiveElement>& element : elements)
    {
        PrimitiveRigidElement* group = element->GetPrimitiveRigidElement();
        // Listed twice: taken out already.
        if (!group)
            continue;
        held.Append(RefPointer<Object>(group));
        RefPointer<PrimitiveElement> keep(element);
        primitiveElements.RemoveUnordered(keep);
        bool listedForSplit = false;
        // Dropping a connection removes it from this element's list, so taking entry 0 again works
        // through all of them.
        while (!element->GetConnections().IsEmpty())
        {
            PrimitiveConnection* connection = element->GetConnections().GetConnection(0);
            if (PrimitiveRigidConnection* link = connection->GetPrimitiveRigidConnection())
            {
                RigidElement* rigid = group->GetRigidElement();
                // Only an element joined to another group puts its rigid element up for splitting,
                // and once is enough however many such connections it has.
                if (!listedForSplit)
                {
                    listedForSplit = true;
                    rigids.AppendUnique(rigid);
                    hingeds.AppendUnique(rigid->GetHingedElement());
                    held.Append(RefPointer<Object>(rigid));
                    held.Append(RefPointer<Object>(rigid->GetHingedElement()));
                }
                RigidConnection* joint = link->GetRigidConnection();
                // The far rigid element loses a neighbour too, though it is not itself listed for
                // splitting.
                if (trackConnectedNeighbours && joint && HasPlanarFirstField(connection))
                    MarkRigidElementChanged(joint->GetOtherEnd(rigid));
            }
            DropPrimitiveConnection(connection);
        }
        Matrix3D world;
        // The world place is read and stored before the element loses its group, so it stays where
        // it was once on its own.
        element->GetTransformation(world);
        element->SetStoredTransformation(world);
        element->SetPrimitiveRigidElement(nullptr);
        group->RemovePrimitiveElement(element.Get());
        primitiveRigids.AppendUnique(group);
    }
    SplitStructure(primitiveRigids, rigids, hingeds);
    if (physicsBracket)
    {
        physicsScene->EndUpdate();
        elementsChanged = true;
    }
}

void Scene::UpdatePrimitiveConnections(const BasicArray<PrimitiveConnection*>& connections)
{
    if (connections.IsEmpty())
        return;
    EndActiveManipulator();
    BasicArray<PrimitiveRigidElement*> primitiveRigids;
    BasicArray<RigidElement*> rigids;
    BasicArray<HingedElement*> hingeds;
    // Everything the lists name stays alive until both brackets have ended.
    BasicArray<RefPointer<Object>> held;
    // Scopes end in reverse order of declaration: physics first, then the scene, and the held
    // references last. Moving the held list below these lines would release objects too early.
    UpdateScope update(this);
    PhysicsScene::UpdateScope physicsUpdate(*physicsScene);
    for (PrimitiveConnection* connection : connections)
    {
        PrimitiveRigidElement* a = connection->GetElementA()->GetPrimitiveRigidElement();
        PrimitiveRigidElement* b = connection->GetElementB()->GetPrimitiveRigidElement();
        RigidElement* rigidA = a->GetRigidElement();
        RigidElement* rigidB = b->GetRigidElement();
        held.Append(RefPointer<Object>(a));
        held.Append(RefPointer<Object>(b));
        // A link means that the two ends lie in different primitive rigid elements, so both sides
        // are listed.
        if (PrimitiveRigidConnection* link = connection->GetPrimitiveRigidConnection())
        {
            primitiveRigids.AppendUnique(a);
            primitiveRigids.AppendUnique(b);
            rigids.AppendUnique(rigidA);
            rigids.AppendUnique(rigidB);
            hingeds.AppendUnique(rigidA->GetHingedElement());
            if (trackConnectedNeighbours)
            {
                // No rigid connection behind the link: one rigid element is marked for both ends.
                if (!link->GetRigidConnection())
                {
                    MarkRigidElementChanged(rigidA);
                }
                else if (HasPlanarFirstField(connection))
                {
                    MarkRigidElementChanged(rigidA);
                    MarkRigidElementChanged(rigidB);
                }
            }
        }
        else
        {
            // Without a link the first end's group and rigid element stand for both ends.
            primitiveRigids.AppendUnique(a);
            rigids.AppendUnique(rigidA);
            hingeds.AppendUnique(rigidA->GetHingedElement());
            MarkRigidElementChanged(rigidA);
        }
        DropPrimitiveConnection(connection);
    }
    SplitStructure(primitiveRigids, rigids, hingeds);
    elementsChanged = true;
}

// The lists must hold all that the dropped connections touched; they grow here as splits report
// further work.
void Scene::SplitStructure(BasicArray<PrimitiveRigidElement*>& primitiveRigids,
                           BasicArray<RigidElement*>& rigids, BasicArray<HingedElement*>& hingeds)
{
    // Splits may release what the lists name; merges of the rigid stage may too.
    const BasicArray<RefPointer<PrimitiveRigidElement>> heldGroups = Held(primitiveRigids);
    BasicArray<RefPointer<RigidElement>> heldRigids = Held(rigids);
    BasicArray<RefPointer<HingedElement>> heldHingeds = Held(hingeds);

    BasicArray<RigidElement*> boundsChanged;
    for (PrimitiveRigidElement* group : primitiveRigids)
    {
        RigidElement* structureChanged = nullptr;
        RigidElement* boxChanged = nullptr;
        group->SplitIntoConnectedParts(structureChanged, boxChanged);
        // A newly reported rigid element needs a reference as well, since the held list was filled
        // before this loop.
        if (structureChanged && rigids.AppendUnique(structureChanged))
            heldRigids.Append(RefPointer<RigidElement>(structureChanged));
        if (boxChanged)
            boundsChanged.AppendUnique(boxChanged);
    }
    for (RigidElement* rigid : boundsChanged)
    {
        // Runs after all groups are split, when the list of rigid elements is complete; those
        // still to be split are left out.
        if (!rigids.Contains(rigid))
            rigid->RecomputeBounds();
    }
    for (u32 i = 0; i < rigids.GetSize(); ++i)
    {
        HingedElement* hingedToSplit = nullptr;
        BasicArray<RefPointer<RigidConnection>> changedConnections;
        // Each split hands back the connections whose ends changed, and they are resolved before
        // the next rigid element is split.
        rigids[i]->SplitIntoConnectedParts(hingedToSplit, changedConnections);
        if (hingedToSplit && hingeds.AppendUnique(hingedToSplit))
            heldHingeds.Append(RefPointer<HingedElement>(hingedToSplit));
        ResolveRigidConnections(changedConnections);
    }
    // Comes last, because the rigid stage above may still add hinged elements.
    for (HingedElement* hinged : hingeds)
        hinged->SplitIntoConnectedParts();
}

// Finds the connections that share closed loops with the given one, then the rigid elements at
// their ends, and gives each of these the followers that hang on it. It overwrites the visited
// marks of the scene's rigid elements and connections.
void Scene::CollectRigidElementsBeyond(RigidConnection* connection, RigidElement* element,
                                       BasicArray<RigidConnection*>& loopConnections,
                                       BasicArray<ActiveRigidElement>& active)
{
    // Marks from an earlier search would make this one skip connections.
    for (const RefPointer<HingedElement>& hinged : hingedElements)
    {
        for (const RefPointer<RigidElement>& rigid : hinged->GetRigidElements())
        {
            rigid->visited = false;
            for (const RefPointer<RigidConnection>& joint : rigid->GetConnections().GetConnections())
                joint->visited = false;
        }
    }

    // Depth first over the connections, each crossed once; a connection that reaches a
    // rigid element already on the path closes a loop. Kept on a stack of its own, so
    // that a long chain cannot exhaust the call stack.
    std::vector<BasicArray<RigidConnection*>> loops;
    BasicArray<RigidConnection*> path;
    struct Visit
    {
        RigidElement* element;
        u32 next;
    };
    std::vector<Visit> visits;
    // Path and visit stack grow and shrink together: the last path entry is the connection by
    // which the top visit was entered.
    auto enter = [&](RigidConnection* crossed, RigidElement* into) {
        crossed->visited = true;
        path.Append(crossed);
        visits.push_back(Visit{into, 0});
    };
    enter(connection, element);
    while (!visits.empty())
    {
        Visit& visit = visits.back();
        const auto& map = visit.element->GetConnections();
        if (visit.next >= map.GetSize())
        {
            visits.pop_back();
            path.Erase(path.GetSize() - 1);
            continue;
        }
        // Entering may reallocate the stack, so what is needed from the top visit is read out
        // first.
        RigidElement* from = visit.element;
        RigidConnection* next = map.GetConnection(visit.next++);
        if (next->visited)
            continue;
        RigidElement* other = next->GetRigidA() == from ? next->GetRigidB() : next->GetRigidA();
        // Searching from the end gives the shortest loop. With the path A-B, B-C, C-D and a next
        // connection D-B, the search stops at B-C, and the loop is B-C, C-D, D-B without A-B.
        for (u32 i = path.GetSize(); i-- > 0;)
        {
            if (!Touches(path[i], other))
                continue;
            BasicArray<RigidConnection*> loop;
            for (u32 j = i; j < path.GetSize(); ++j)
                loop.Append(path[j]);
            loop.Append(next);
            loops.push_back(std::move(loop));
            break;
        }
        // The search goes on past a closed loop too; it ends because each connection is entered
        // once.
        enter(next, other);
    }

    // Cuts a loop out of any other that contains it as a run: {a, b, c, d} with {b, c} becomes {a,
    // d}. Of two equal loops one ends up empty, and an empty loop matches nothing.
    for (std::size_t l = 0; l < loops.size(); ++l)
    {
        for (std::size_t m = 0; m < loops.size(); ++m)
        {
            if (m == l)
                continue;
            const u32 start = FindRun(loops[m], loops[l]);
            if (start == BasicArray<RigidConnection*>::npos)
                continue;
            BasicArray<RigidConnection*> reduced;
            for (u32 k = 0; k < loops[m].GetSize(); ++k)
            {
                if (k < start || k >= start + loops[l].GetSize())
                    reduced.Append(loops[m][k]);
            }
            loops[m] = std::move(reduced);
        }
    }

    loopConnections.Append(connection);
    // The list grows while it is walked, so loops that are joined through a shared connection are
    // drawn in one after another.
    for (u32 i = 0; i < loopConnections.GetSize(); ++i)
    {
        for (BasicArray<RigidConnection*>& loop : loops)
        {
            const u32 position = loop.Find(loopConnections[i]);
            if (position == BasicArray<RigidConnection*>::npos)
                continue;
            // Takes the loop from the shared connection onwards. Starting with a, the loop {a, b,
            // c} adds b and c, and a loop {c, d} then adds d.
            for (u32 k = position; k < loop.GetSize(); ++k)
                loopConnections.AppendUnique(loop[k]);
            // An emptied loop is not found again, so it contributes once.
            loop.Clear();
        }
    }

    // A rigid element at the end of several loop connections gets one record.
    auto addActive = [&](RigidElement* rigid) {
        for (const ActiveRigidElement& record : active)
        {
            if (record.element == rigid)
                return;
        }
        active.Append(ActiveRigidElement{rigid, {}});
    };
    for (RigidConnection* loopConnection : loopConnections)
    {
        addActive(loopConnection->GetRigidA());
        addActive(loopConnection->GetRigidB());
    }
    // All active elements are marked before any walk starts, so that no walk passes through one
    // into the followers of another.
    for (const ActiveRigidElement& record : active)
        record.element->visited = true;
    for (ActiveRigidElement& record : active)
    {
        std::vector<Visit> walk{Visit{record.element, 0}};
        while (!walk.empty())
        {
            Visit& step = walk.back();
            const auto& map = step.element->GetConnections();
            if (step.next >= map.GetSize())
            {
                walk.pop_back();
                continue;
            }
            RigidElement* follower = map.GetKey(step.next++);
            if (follower->visited)
                continue;
            // Marked on first reach, so a follower belongs to one record only, and a ring of
            // followers does not keep the walk going.
            follower->visited = true;
            record.followers.Append(follower);
            walk.push_back(Visit{follower, 0});
        }
    }
}

} // namespace VARO
