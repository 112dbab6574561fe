/*
 * Works out what the turn of one connection carries along, then moves the hanging elements after
 * the turned ones. FindLoopGroup clears the marks, lets LoopSearch walk the connections depth
 * first, shortens the loops it finds and grows the group from the start connection. The elements
 * that group touches become records, and CollectHanging fills each record with the elements
 * hanging from it. The transformations read at that moment are the base from which MoveAttached
 * later places the attached elements, so it must run on records that FindLoopGroup has filled.
 */
#include "Physics/LoopGroups.h"

#include "Physics/BulletPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsConnectionHelper.h"
#include "PhysicsInterfaces/BaseBrickPhysicsRigidElement.h"
#include "PhysicsInterfaces/BaseBrickPhysicsScene.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace VARO {

namespace {

// Marks are stored on the connections and elements themselves, so one search must finish before
// another starts on the same scene.
constexpr u32 unvisited = 0;
constexpr u32 visited = 1;

using Helpers = std::vector<BaseBrickPhysicsConnectionHelper*>;

// Null when the far side of the connection has no element; callers test for that.
BaseBrickPhysicsRigidElement* OtherElement(BaseBrickPhysicsConnectionHelper* connection,
                                           BaseBrickPhysicsRigidElement* element)
{
    return connection->GetFirstElement() == element ? connection->GetSecondElement()
                                                    : connection->GetFirstElement();
}

// Depth first from the connection into the element; every connection that reaches back
// into the path closes a loop.
class LoopSearch
{
public:
    std::vector<Helpers> loops;

    void Search(BaseBrickPhysicsConnectionHelper* connection, BaseBrickPhysicsRigidElement* element)
    {
        // The mark outlives the path entry: a connection is entered once in the whole search, even
        // after the walk has backed out of it.
        connection->SetMark(visited);
        path.push_back(connection);
        BasicArray<BaseBrickPhysicsConnectionHelper*>& list = element->GetConnections();
        for (u32 i = 0; i < list.GetSize(); ++i)
        {
            BaseBrickPhysicsConnectionHelper* next = list[i];
            if (next->GetMark() != unvisited)
                continue;
            BaseBrickPhysicsRigidElement* other = OtherElement(next, element);
            // Has to come before Search, which pushes next onto the path. Since next touches
            // other, CloseLoop would otherwise match next itself and report a loop of one
            // connection listed twice.
            CloseLoop(next, other);
            Search(next, other);
        }
        path.pop_back();
    }

private:
    void CloseLoop(BaseBrickPhysicsConnectionHelper* closing, BaseBrickPhysicsRigidElement* other)
    {
        if (!other)
            return;
        // Scanned from the newest entry back, so the shortest way round is taken. With path {c0,
        // c1, c2}, where c1 joins A to B and c2 joins B to C, a closing c3 from C to A skips c2,
        // matches c1 and gives {c1, c2, c3}; c0, which only leads into A, stays out.
        for (size_t top = path.size(); top-- > 0;)
        {
            if (!other->GetConnections().Contains(path[top]))
                continue;
            Helpers loop(path.begin() + static_cast<std::ptrdiff_t>(top), path.end());
            loop.push_back(closing);
            loops.push_back(std::move(loop));
            return;
        }
    }

    Helpers path;
};

// A shorter loop lying as one run inside a longer one is cut out of it, so that shared
// runs count once.
void ReduceLoops(std::vector<Helpers>& loops)
{
    // For example {2, 3} turns {1, 2, 3, 4} into {1, 4}. Of two equal loops the later one ends up
    // empty, and empty loops are skipped as patterns. Only a run in the same order matches.
    for (size_t a = 0; a < loops.size(); ++a)
        for (size_t b = 0; b < loops.size(); ++b)
        {
            if (a == b || loops[a].empty())
                continue;
            Helpers& longer = loops[b];
            const auto run = std::search(longer.begin(), longer.end(), loops[a].begin(), loops[a].end());
            if (run != longer.end())
                longer.erase(run, run + static_cast<std::ptrdiff_t>(loops[a].size()));
        }
}

// Grows the group while walking it: what one loop adds is looked up in the other loops in turn.
// With group {s} and loops {s, a, b} and {b, c}, s brings in a and b, and b then brings in c.
void ExpandGroup(std::vector<Helpers>& loops, BasicArray<BaseBrickPhysicsConnectionHelper*>& group)
{
    // By index with the size read again each round, because AppendUnique lengthens the group
    // inside the loop.
    for (u32 i = 0; i < group.GetSize(); ++i)
        for (Helpers& loop : loops)
        {
            const auto entry = std::find(loop.begin(), loop.end(), group[i]);
            if (entry == loop.end())
                continue;
            for (auto it = entry; it != loop.end(); ++it)
                group.AppendUnique(*it);
            // Emptied so that the loop is used once; later lookups find nothing in it.
            loop.clear();
        }
}

bool HasRecord(const BasicArray<ActiveRigidElement>& active, BaseBrickPhysicsRigidElement* element)
{
    return std::any_of(active.begin(), active.end(),
                       [element](const ActiveRigidElement& record) { return record.element == element; });
}

// Adds every element reachable from this one without passing a marked element, a parent before its
// children. Marking on arrival ends the recursion on closed rings and keeps an element from being
// attached twice.
void CollectHanging(BaseBrickPhysicsRigidElement* from, BasicArray<TransformedElement>& attached)
{
    BasicArray<BaseBrickPhysicsConnectionHelper*>& list = from->GetConnections();
    for (u32 i = 0; i < list.GetSize(); ++i)
    {
        BaseBrickPhysicsRigidElement* other = OtherElement(list[i], from);
        if (!other || other->GetMark() != unvisited)
            continue;
        other->SetMark(visited);
        attached.Append(TransformedElement(other, true));
        CollectHanging(other, attached);
    }
}

Matrix3D Inverse(const Matrix3D& matrix)
{
    Matrix3D inverse;
    inverse.Invert(matrix);
    return inverse;
}

} // namespace

TransformedElement::TransformedElement(BaseBrickPhysicsRigidElement* rigidElement, bool read)
    : element(rigidElement)
{
    if (read && element)
        element->GetTransformation(transformation);
}

void FindLoopGroup(BaseBrickPhysicsScene* scene, BaseBrickPhysicsConnectionHelper* start,
                   BaseBrickPhysicsRigidElement* movingElement,
                   BasicArray<BaseBrickPhysicsConnectionHelper*>& group,
                   BasicArray<ActiveRigidElement>& active)
{
    // Clears whatever an earlier search left behind; a stale mark would hide a connection from
    // LoopSearch or an element from CollectHanging.
    for (BaseBrickPhysicsRigidElement* element : scene->GetElements())
    {
        element->SetMark(unvisited);
        for (BaseBrickPhysicsConnectionHelper* connection : element->GetConnections())
            connection->SetMark(unvisited);
    }
    LoopSearch search;
    search.Search(start, movingElement);
    ReduceLoops(search.loops);

    // The start goes in by itself, so without any loop the group still holds it and its elements
    // still get records.
    group.Append(start);
    ExpandGroup(search.loops, group);

    for (BaseBrickPhysicsConnectionHelper* connection : group)
        for (BaseBrickPhysicsRigidElement* element :
             {connection->GetFirstElement(), connection->GetSecondElement()})
            if (element && !HasRecord(active, element))
            {
                ActiveRigidElement record;
                record.element = element;
                active.Append(record);
            }
    // All records are marked before the first CollectHanging call. Marked one by one, the first
    // record would collect its active neighbours as hanging elements, and they would be moved
    // twice.
    for (ActiveRigidElement& record : active)
    {
        record.element->SetMark(visited);
        record.element->GetTransformation(record.transformation);
    }
    for (ActiveRigidElement& record : active)
        CollectHanging(record.element, record.attached);
}

void RemoveActiveElement(BasicArray<ActiveRigidElement>& active, BaseBrickPhysicsRigidElement* element)
{
    for (u32 i = 0; i < active.GetSize(); ++i)
        if (active[i].element == element)
        {
            // The last record now sits at index i, so a loop that went on from here would step
            // over it.
            active.EraseUnordered(i);
            return;
        }
}

void ResetMissCounters(const BasicArray<BaseBrickPhysicsConnectionHelper*>& group)
{
    for (BaseBrickPhysicsConnectionHelper* connection : group)
        connection->SetMissCount(0);
}

// Only the stored transformation changes: setting the body from its own narrowed pose
// would nudge it.
void TakeBodyPose(BaseBrickPhysicsRigidElement* element)
{
    if (auto* kitElement = dynamic_cast<BulletPhysicsRigidElement*>(element))
    {
        kitElement->TakeBodyPose();
        return;
    }
    // Other kinds of element have no such shortcut, so their pose is read and set again.
    Matrix3D pose;
    element->ReadTransformation(&pose);
    element->SetTransformation(pose);
}

void SyncTransformations(const BasicArray<ActiveRigidElement>& active)
{
    for (const ActiveRigidElement& record : active)
    {
        TakeBodyPose(record.element);
        for (const TransformedElement& entry : record.attached)
            TakeBodyPose(entry.element);
    }
}

namespace {

// Index i of a table of 2^bits read with its bits in reverse order.
u32 ReversedIndex(u32 i, unsigned bits)
{
    // The lowest bit of i is pushed in first and so ends up highest: with 3 bits, 1 (001) becomes
    // 4 (100) and 3 (011) becomes 6 (110).
    u32 reversed = 0;
    for (unsigned bit = 0; bit < bits; ++bit, i >>= 1)
        reversed = (reversed << 1) | (i & 1);
    return reversed;
}

} // namespace

// Attached bricks are listed neighbour after neighbour, and Bullet's bounds tree grows
// bodies re-entered in that order into a chain that every later entry and query walks.
// Halves first, then quarters, and so on, they land as a balanced branch.
void MoveAttached(const ActiveRigidElement& record)
{
    Matrix3D present;
    record.element->GetTransformation(present);
    // The motion since the record was filled, in world space: from x = 2 to x = 5 it is a shift by
    // 3, which takes an attached element recorded at x = 4 to x = 7. Measuring from the recorded
    // pose and not the last one means repeated calls do not add up.
    const Matrix3D delta = present * Inverse(record.transformation);
    const u32 count = record.attached.GetSize();
    // Enough bits for every index below count. For 5 elements that is 3 bits and 8 slots, read as
    // 0, 4, 2, 6, 1, 5, 3, 7; the slots 5, 6 and 7 are skipped below. For none it is a single
    // slot, which is skipped too.
    const unsigned bits = static_cast<unsigned>(std::bit_width(count));
    for (u32 i = 0; i < (u32{1} << bits); ++i)
    {
        const u32 index = ReversedIndex(i, bits);
        if (index >= count)
            continue;
        const TransformedElement& entry = record.attached[index];
        entry.element->SetTransformation(delta * entry.transformation);
    }
}

void MoveAttachedAll(const BasicArray<ActiveRigidElement>& active)
{
    for (const ActiveRigidElement& record : active)
        MoveAttached(record);
}

// True for an empty list. Attached elements are not asked; AllAtRestWithAttached does that.
bool AllAtRest(const BasicArray<ActiveRigidElement>& active)
{
    return std::none_of(active.begin(), active.end(),
                        [](const ActiveRigidElement& record) { return record.element->IsMoving(); });
}

bool AllAtRestWithAttached(const BasicArray<ActiveRigidElement>& active)
{
    for (const ActiveRigidElement& record : active)
    {
        if (record.element->IsMoving())
            return false;
        for (const TransformedElement& entry : record.attached)
            if (entry.element->IsMoving())
                return false;
    }
    return true;
}

PhysicsSnapshot* CreateSnapshotOf(BaseBrickPhysicsScene* scene, const BasicArray<ActiveRigidElement>& active)
{
    BasicArray<BaseBrickPhysicsRigidElement*> elements;
    for (const ActiveRigidElement& record : active)
    {
        elements.Append(record.element);
        for (const TransformedElement& entry : record.attached)
            elements.Append(entry.element);
    }
    return scene->CreateSnapshot(elements.GetData(), elements.GetSize());
}

} // namespace VARO
