/*
 * Gathers parts and elements from the scene, widens a selection of parts to whole groups, bricks
 * or wires, and ties groups into the scene. Widening goes in two stages: groups are expanded first
 * and the result is then expanded by brick, so bricks of added group members are completed too.
 * The regrouping methods do their work inside an update scope. The list methods at the end append
 * without looking for duplicates.
 */
#include "Connectivity/Brick.h"
#include "Connectivity/BrickConnect.h"
#include "Connectivity/BrickGroup.h"
#include "Connectivity/ConnectivityWorldLookupTables.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"

namespace VARO {

void Scene::GetParts(BasicArray<RefPointer<Part>>& out)
{
    out.Clear();
    if (!bricks.IsEmpty())
    {
        // A scene with bricks answers from its brick list alone; the elements are walked only when
        // that list is empty.
        for (const RefPointer<Brick>& brick : bricks)
        {
            for (const RefPointer<Part>& part : brick->GetParts())
                out.Append(part);
        }
        return;
    }
    for (const RefPointer<PrimitiveElement>& element : primitiveElements)
    {
        Part* part = element->GetPart();
        // A part turns up once for each of its elements, so a part of three elements must be added
        // uniquely here.
        if (part)
            out.AppendUnique(RefPointer<Part>(part));
    }
}

void Scene::CollectElementsOfParts(const BasicArray<RefPointer<Part>>& parts,
                                   BasicArray<RefPointer<PrimitiveElement>>& out)
{
    // Appends to what the caller already holds; a part listed twice gives its elements twice.
    for (const RefPointer<Part>& part : parts)
    {
        for (const RefPointer<PrimitiveElement>& element : part->GetElements())
            out.Append(element);
    }
}

bool Scene::IsWireDesign(u32 designID) const
{
    const ConnectivityWorldLookupTables* tables = brickConnect ? brickConnect->GetLookupTables() : nullptr;
    return tables && tables->FindWire(designID);
}

void Scene::ExpandParts(const BasicArray<RefPointer<Part>>& in, BasicArray<RefPointer<Part>>& out,
                        bool wholeBricks, bool wholeGroups, bool wires)
{
    // With neither bricks nor groups wanted the selection is only copied, whatever the wires flag
    // says.
    if (!wholeBricks && !wholeGroups)
    {
        if (&in != &out)
            out = in;
        return;
    }
    // in and out may be one array: work from a copy.
    BasicArray<RefPointer<Part>> working;
    if (wholeGroups)
    {
        for (const RefPointer<Part>& part : in)
        {
            working.AppendUnique(part);
            BrickGroup* top = part->GetGroup();
            if (!top)
                continue;
            // Climbs to the outermost group, so picking a part in a nested group takes in
            // everything under the top one.
            while (top->GetParent())
                top = top->GetParent();
            BasicArray<RefPointer<Part>> grouped;
            top->CollectParts(grouped);
            for (const RefPointer<Part>& member : grouped)
                working.AppendUnique(member);
        }
    }
    else
    {
        working = in;
    }
    if (!wholeBricks)
    {
        for (const RefPointer<Part>& part : working)
            out.AppendUnique(part);
        return;
    }
    const ConnectivityWorldLookupTables* tables = brickConnect ? brickConnect->GetLookupTables() : nullptr;
    for (const RefPointer<Part>& part : working)
    {
        Brick* brick = part->GetBrick();
        if (!brick)
        {
            out.AppendUnique(part);
            continue;
        }
        // A wire entry lists the part designs that belong together inside the brick. With parts 5,
        // 6 and 9 and the list {5, 6}, picking 5 yields 5 and 6, while picking 9 yields 9 alone.
        const BasicArray<u32>* wire = wires && tables ? tables->FindWire(brick->GetDesignID()) : nullptr;
        if (wire && !wire->Contains(part->GetDesignID()))
        {
            out.AppendUnique(part);
            continue;
        }
        for (const RefPointer<Part>& sibling : brick->GetParts())
        {
            if (!wire || wire->Contains(sibling->GetDesignID()))
                out.AppendUnique(sibling);
        }
    }
}

void Scene::InsertBrickGroup(BrickGroup* group, BrickGroup* parent, const BasicArray<RefPointer<Part>>* parts,
                             const BasicArray<RefPointer<BrickGroup>>* subGroups)
{
    // Declared before the update scope, so the group outlives the end of the update.
    RefPointer<BrickGroup> keep(group);
    UpdateScope update(this);
    group->SetScene(this);
    if (parts)
    {
        for (const RefPointer<Part>& part : *parts)
            part->SetGroup(group);
    }
    if (subGroups)
    {
        for (const RefPointer<BrickGroup>& subGroup : *subGroups)
            subGroup->SetParentGroup(group);
    }
    if (parent)
        group->SetParentGroup(parent);
    else
        AddTopLevelGroup(group);
    MarkGroupAdded(group);
    // Behaviors are registered last, when the group has its scene, members and parent.
    for (const RefPointer<Behavior>& behavior : group->GetBehaviors())
        RegisterBehavior(behavior.Get());
}

void Scene::SetPartGroups(const BasicArray<RefPointer<Part>>& parts, const BasicArray<BrickGroup*>& newGroups)
{
    UpdateScope update(this);
    // Pairs by position and stops at the shorter list: five parts with three groups regroup the
    // first three.
    for (u32 i = 0; i < parts.GetSize() && i < newGroups.GetSize(); ++i)
        parts[i]->SetGroup(newGroups[i]);
}

void Scene::AddToPrimitiveElementList(PrimitiveElement* element)
{
    primitiveElements.Append(RefPointer<PrimitiveElement>(element));
}

void Scene::AddToBrickList(Brick* brick)
{
    bricks.Append(RefPointer<Brick>(brick));
}

} // namespace VARO
