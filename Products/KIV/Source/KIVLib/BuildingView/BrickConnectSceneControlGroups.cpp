/*
 * Creates, dissolves, restores and refills brick groups in the scene, recording an undo step for
 * each change when there is a manager. New groups and moved parts are first grown through
 * ExpandToBricks, while ReGroup takes its members as given, since they come from an undo step.
 * Adding parts to a group and moving them to its parent share MovePartsOfGroup and differ only in
 * the direction.
 */
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

#include "Connectivity/BrickGroup.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/UndoAddGroup.h"
#include "KIVLib/BuildingView/UndoAddParts.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/BuildingView/UndoReGroup.h"
#include "KIVLib/BuildingView/UndoUnGroup.h"

namespace VARO {

// The output is cleared before the parts are read, so the two must be different arrays. Without a
// scene the result is empty.
void BrickConnectSceneControl::ExpandToBricks(const BasicArray<RefPointer<Part>>& parts,
                                              BasicArray<RefPointer<Part>>& out)
{
    out.Clear();
    if (scene)
        scene->ExpandParts(parts, out, true, false, true);
}

BrickGroup* BrickConnectSceneControl::AddGroup(BrickGroup* parentGroup, const BasicArray<RefPointer<Part>>& parts)
{
    if (!scene)
        return nullptr;
    BasicArray<RefPointer<Part>> expanded;
    ExpandToBricks(parts, expanded);
    // Made before the group exists, so the group is handed over through SetGroup once the scene
    // has created it.
    const RefPointer<UndoAddGroup> step = Make<UndoAddGroup>(this, expanded);
    BasicArray<Part*> plain;
    plain.Reserve(expanded.GetSize());
    for (const RefPointer<Part>& part : expanded)
        plain.Append(part.Get());
    BrickGroup* group = scene->CreateBrickGroup(parentGroup, plain);
    step->SetGroup(group);
    if (undoManager)
        undoManager->Add(step.Get());
    return group;
}

void BrickConnectSceneControl::UnGroup(BrickGroup* group)
{
    if (!scene || !group)
        return;
    // Keeps the group alive until the method returns, even if the scene held the last other
    // reference.
    const RefPointer<BrickGroup> dissolved(group);
    if (undoManager)
        undoManager->Add(Make<UndoUnGroup>(this, group).Get());
    scene->RemoveBrickGroup(group);
}

void BrickConnectSceneControl::ReGroup(BrickGroup* group, BrickGroup* parentGroup, const BasicArray<RefPointer<Part>>& parts,
                                       const BasicArray<RefPointer<BrickGroup>>& subGroups)
{
    if (!scene || !group)
        return;
    // Copies: the arrays belong to the undo step the manager is running.
    const RefPointer<BrickGroup> reinserted(group);
    const BasicArray<RefPointer<Part>> members = parts;
    const BasicArray<RefPointer<BrickGroup>> children = subGroups;
    if (undoManager)
        undoManager->Add(Make<UndoReGroup>(this, group).Get());
    scene->InsertBrickGroup(group, parentGroup, &members, &children);
}

void BrickConnectSceneControl::AddPartsToGroup(BrickGroup* group, const BasicArray<RefPointer<Part>>& parts)
{
    MovePartsOfGroup(group, parts, true);
}

void BrickConnectSceneControl::MovePartsToParentGroup(BrickGroup* group, const BasicArray<RefPointer<Part>>& parts)
{
    MovePartsOfGroup(group, parts, false);
}

void BrickConnectSceneControl::MovePartsOfGroup(BrickGroup* group, const BasicArray<RefPointer<Part>>& parts, bool into)
{
    if (!scene || !group || parts.IsEmpty())
        return;
    BasicArray<RefPointer<Part>> expanded;
    ExpandToBricks(parts, expanded);
    const RefPointer<UndoAddParts> step = Make<UndoAddParts>(this);
    {
        Scene::UpdateScope update(scene.Get());
        // Both calls fill the step's own arrays with the parts that moved and the groups they came
        // from, which is how the check below can tell that nothing moved.
        if (into)
            group->AddParts(expanded, &step->GetParts(), &step->GetPreviousGroups());
        else
            group->RemoveParts(expanded, &step->GetParts(), &step->GetPreviousGroups());
    }
    // A step that moved nothing is dropped.
    if (!step->GetParts().IsEmpty() && undoManager)
        undoManager->Add(step.Get());
}

} // namespace VARO
