/*
 * Keeps a tree of part groups and tells the scene when it changes. Each group holds references to
 * its parts and sub-groups, while the parent is a plain pointer, so a group does not keep its
 * parent alive. AddParts and RemoveParts move parts by calling Part::SetGroup, whereas
 * SetParentGroup rewires the tree itself. The recursive walks rely on the tree having no loops.
 */
#include "Connectivity/BrickGroup.h"

#include "Base/Geometry/BoundingBox.h"
#include "Connectivity/Part.h"
#include "Connectivity/Scene.h"

namespace VARO {

void BrickGroup::GetBoundingBox(BoundingBox& box, bool world)
{
    box.SetEmpty();
    for (const RefPointer<Part>& part : parts)
    {
        BoundingBox partBox;
        part->GetBoundingBox(partBox, world);
        box.Union(partBox);
    }
    for (const RefPointer<BrickGroup>& group : groups)
    {
        BoundingBox groupBox;
        group->GetBoundingBox(groupBox, world);
        box.Union(groupBox);
    }
}

void BrickGroup::MarkChanged()
{
    if (!scene)
        return;
    scene->MarkGroupChanged(this);
    scene->NotifyGroupChanges();
}

void BrickGroup::AddPart(Part* part)
{
    // A part listed twice would outlive its first removal here, and emptying the group
    // (Scene::Clear) would never end.
    if (!parts.AppendUnique(RefPointer<Part>(part)))
        return;
    MarkChanged();
}

void BrickGroup::RemovePart(Part* part)
{
    if (!parts.RemoveUnordered(RefPointer<Part>(part)))
        return;
    MarkChanged();
}

bool BrickGroup::ContainsPart(Part* part, bool recursive) const
{
    if (parts.Contains(RefPointer<Part>(part)))
        return true;
    if (!recursive)
        return false;
    for (const RefPointer<BrickGroup>& group : groups)
    {
        if (group->ContainsPart(part, true))
            return true;
    }
    return false;
}

void BrickGroup::CollectParts(BasicArray<RefPointer<Part>>& out) const
{
    for (const RefPointer<Part>& part : parts)
        out.Append(part);
    for (const RefPointer<BrickGroup>& group : groups)
        group->CollectParts(out);
}

void BrickGroup::AddParts(const BasicArray<RefPointer<Part>>& newParts, BasicArray<RefPointer<Part>>* addedParts,
                          BasicArray<RefPointer<BrickGroup>>* previousGroups)
{
    Scene::UpdateScope update(scene);
    for (const RefPointer<Part>& part : newParts)
    {
        if (ContainsPart(part.Get(), true))
            continue;
        if (addedParts)
            addedParts->Append(part);
        // Read before SetGroup changes it. An ungrouped part adds a null entry, which keeps this
        // list in step with addedParts.
        if (previousGroups)
            previousGroups->Append(RefPointer<BrickGroup>(part->GetGroup()));
        part->SetGroup(this);
    }
}

void BrickGroup::RemoveParts(const BasicArray<RefPointer<Part>>& oldParts,
                             BasicArray<RefPointer<Part>>* removedParts,
                             BasicArray<RefPointer<BrickGroup>>* previousGroups)
{
    Scene::UpdateScope update(scene);
    for (const RefPointer<Part>& part : oldParts)
    {
        if (!ContainsPart(part.Get(), true))
            continue;
        if (removedParts)
            removedParts->Append(part);
        if (previousGroups)
            previousGroups->Append(RefPointer<BrickGroup>(part->GetGroup()));
        // A part found deep in a sub-group leaves this whole group, not just one level: with p in
        // B and B in A, A's RemoveParts takes p to A's parent, or out of all groups if A has none.
        part->SetGroup(parent);
    }
}

void BrickGroup::SetParentGroup(BrickGroup* newParent)
{
    if (newParent == parent)
        return;
    // Leaving the old parent's list may drop the last other reference to this group.
    RefPointer<BrickGroup> keepAlive(this);
    const bool wasTopLevel = !parent;
    if (parent)
    {
        BrickGroup* oldParent = parent;
        parent = nullptr;
        oldParent->groups.Remove(keepAlive);
        if (scene)
            scene->MarkGroupChanged(oldParent);
    }
    if (newParent)
    {
        newParent->groups.Append(keepAlive);
        parent = newParent;
        if (scene)
        {
            scene->MarkGroupChanged(newParent);
            // A group just made has no parent but is in no scene list either, so a top-level
            // change is marked only if the group was really taken off that list.
            if (wasTopLevel && scene->RemoveTopLevelGroup(this))
                scene->MarkGroupTopLevelChanged(this);
        }
    }
    else if (scene)
    {
        scene->AddTopLevelGroup(this);
        scene->MarkGroupTopLevelChanged(this);
    }
    // One notice after all marks, when the lists of both parents are final.
    if (scene)
        scene->NotifyGroupChanges();
}

} // namespace VARO
