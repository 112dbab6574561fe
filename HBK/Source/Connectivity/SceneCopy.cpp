/*
 * Copies bricks into another scene, with their groups and behaviors if asked. CopyBricks clones
 * the bricks, inserts the clones as one batch, strikes those that found no place from the maps,
 * and then lets the target scene make groups and copy behaviors. The order matters, since the
 * later steps read their work from the CopyMaps that the earlier ones filled and trimmed.
 * CopyParts takes the same path after turning a list of parts into a list of bricks.
 */
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

#include <set>

namespace VARO {

namespace {

// Erase hands back the entry to go on with, so the loop advances by itself only past entries it
// keeps.
template <class Map, class IsDropped> void EraseCopies(Map& map, IsDropped isDropped)
{
    for (auto entry = map.begin(); entry != map.end();)
    {
        if (isDropped(entry->second))
            entry = map.Erase(entry);
        else
            ++entry;
    }
}

// Copies that batch insertion could not place are about to die: nothing may name them.
void ForgetDroppedCopies(const BasicArray<RefPointer<Brick>>& dropped, Scene::CopyMaps& maps)
{
    if (dropped.IsEmpty())
        return;
    std::set<const Brick*> droppedBricks;
    for (const RefPointer<Brick>& brick : dropped)
        droppedBricks.insert(brick.Get());
    const auto isDroppedBrick = [&](const Brick* brick) { return droppedBricks.count(brick) != 0; };
    // Parts and elements are judged through their owners, so the dropped copies must still be
    // alive here. A copy without a part or brick in the dropped set is kept.
    const auto isDroppedPart = [&](const Part* part) { return part && isDroppedBrick(part->GetBrick()); };
    EraseCopies(maps.bricks, isDroppedBrick);
    EraseCopies(maps.parts, isDroppedPart);
    EraseCopies(maps.elements, [&](const PrimitiveElement* element) { return isDroppedPart(element->GetPart()); });
    // Must follow the trimming of maps.parts, which it consults. The order survives: A, B, C with
    // B dropped becomes A, C.
    BasicArray<const Part*> kept;
    for (const Part* source : maps.partOrder)
    {
        if (maps.parts.Contains(source))
            kept.Append(source);
    }
    maps.partOrder = std::move(kept);
}

} // namespace

Brick* Scene::CopyBrick(BrickConnect* connect, Brick* brick, CopyMaps& maps)
{
    // No reference yet: the caller's takes the first.
    Brick* copy = connect->CloneBrick(brick);
    copy->SetItemNos(brick->GetItemNos());
    for (const RefPointer<Part>& part : brick->GetParts())
    {
        RefPointer<Part> partCopy(connect->ClonePart(part.Get()));
        partCopy->SetBrick(copy);
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
        {
            if (!element)
                continue;
            RefPointer<PrimitiveElement> elementCopy(connect->ClonePrimitiveElement(element.Get()));
            // Stored under the element's own bone number and not a running count, so an empty slot
            // skipped above does not shift the elements after it.
            partCopy->SetElement(elementCopy->GetBone(), elementCopy.Get());
            maps.elements[element.Get()] = elementCopy.Get();
        }
        partCopy->SetMaterials(part->GetMaterials());
        partCopy->SetDecorations(part->GetDecorations());
        maps.parts[part.Get()] = partCopy.Get();
        maps.partOrder.Append(part.Get());
    }
    maps.bricks[brick] = copy;
    return copy;
}

void Scene::CopyBricks(const BasicArray<RefPointer<Brick>>& source, Scene* target, CopyMaps& maps, bool copyGroups,
                       u32 flags)
{
    // These cases leave the maps as they came in; nothing is cleared.
    if (!target || target == this || source.IsEmpty())
        return;
    // The copies that stay out are still held here when the bracket ends.
    BasicArray<RefPointer<Brick>> copies;
    BasicArray<RefPointer<Brick>> notInserted;
    // Declared after both arrays because locals are destroyed in reverse order: the update ends
    // first, the references go afterwards.
    UpdateScope update(target);
    for (const RefPointer<Brick>& brick : source)
        copies.Append(RefPointer<Brick>(CopyBrick(brickConnect.Get(), brick.Get(), maps)));
    target->BatchInsert(copies, notInserted, nullptr, false, nullptr);
    ForgetDroppedCopies(notInserted, maps);
    // Called on the target, since CopyGroups creates groups in the scene it runs on.
    if ((flags & CopyGroupsAndTheirBehaviors) || copyGroups)
        target->CopyGroups(maps);
    if (flags != 0)
        target->CopyBehaviors(maps, flags, this);
}

void Scene::CopyParts(const BasicArray<Part*>& parts, Scene* target, CopyMaps& maps, bool copyGroups, u32 flags)
{
    BasicArray<RefPointer<Brick>> bricksOfParts;
    CollectBricksOfParts(parts, bricksOfParts);
    CopyBricks(bricksOfParts, target, maps, copyGroups, flags);
}

namespace {

// The copy of group in scene, made (without parts, at the top level) when it has none yet.
BrickGroup* GroupCopy(Scene* scene, const BrickGroup* group, Scene::CopyMaps& maps)
{
    if (BrickGroup** copy = maps.groups.Lookup(group))
        return *copy;
    BrickGroup* copy = scene->CreateBrickGroup(nullptr, BasicArray<Part*>());
    if (!copy)
        return nullptr;
    // Recorded at once, so that later parts of the same group, or child groups looking for their
    // parent, find this copy instead of making a second one.
    maps.groups[group] = copy;
    copy->name = group->name;
    copy->transformation = group->transformation;
    copy->pivot = group->pivot;
    return copy;
}

} // namespace

void Scene::CopyGroups(CopyMaps& maps)
{
    UpdateScope update(this);
    for (const Part* source : maps.partOrder)
    {
        // Both can be missing: the copy when its brick was not inserted, the group when the source
        // part stands alone.
        Part** partCopy = maps.parts.Lookup(source);
        BrickGroup* group = source->GetGroup();
        if (!partCopy || !group)
            continue;
        BrickGroup* groupCopy = GroupCopy(this, group, maps);
        if (!groupCopy)
            continue;
        // Up to the first ancestor whose copy is already placed under its parent's copy.
        for (BrickGroup *from = group, *to = groupCopy; from->GetParent() && !to->GetParent();)
        {
            // For a group C inside B inside A, the first part links C to B and B to A among the
            // copies. A later part in D, also inside B, links D to B and stops there, because the
            // copy of B already has a parent.
            BrickGroup* parentCopy = GroupCopy(this, from->GetParent(), maps);
            if (!parentCopy)
                break;
            to->SetParentGroup(parentCopy);
            from = from->GetParent();
            to = parentCopy;
        }
        (*partCopy)->SetGroup(groupCopy);
    }
}

// Runs on the target scene. The keys of the maps are the sources and the values the copies, so
// behaviors flow from first to second; the scene's own come from source, which may be null.
void Scene::CopyBehaviors(CopyMaps& maps, u32 flags, Scene* source)
{
    UpdateScope update(this);
    const auto copyAll = [](auto& map) {
        for (auto& entry : map)
            entry.first->CopyBehaviorsTo(*entry.second);
    };
    if (flags & CopyElementBehaviors)
        copyAll(maps.elements);
    if (flags & CopyPartBehaviors)
        copyAll(maps.parts);
    if (flags & CopyBrickBehaviors)
        copyAll(maps.bricks);
    if (flags & CopyGroupsAndTheirBehaviors)
        copyAll(maps.groups);
    if ((flags & CopySceneBehaviors) && source)
        source->CopyBehaviorsTo(*this);
}

} // namespace VARO
