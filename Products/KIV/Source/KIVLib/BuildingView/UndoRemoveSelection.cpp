/*
 * Construction notes each grouped part with its group and detaches it; Execute inserts the bricks
 * and then replays those pairs. The references held in between let the same objects come back.
 */
#include "KIVLib/BuildingView/UndoRemoveSelection.h"

#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

UndoRemoveSelection::UndoRemoveSelection(BrickConnectSceneControl* view, const BasicArray<RefPointer<Brick>>& removed)
    : sceneControl(view), bricks(removed)
{
    Scene::UpdateScope update(view ? view->GetScene() : nullptr);
    for (const RefPointer<Brick>& brick : bricks)
    {
        for (const RefPointer<Part>& part : brick->GetParts())
        {
            BrickGroup* group = part->GetGroup();
            // Ungrouped parts get no entry, so Execute sets no group on them.
            if (!group)
                continue;
            // The pair takes its reference to the group before the part leaves it, so the group
            // outlives the loss of its last part.
            groupMemberships.Append({part, RefPointer<BrickGroup>(group)});
            part->SetGroup(nullptr);
        }
    }
}

void UndoRemoveSelection::Execute()
{
    if (!sceneControl)
        return;
    // One bracket around both, so that the rebuild and the notices come once, with the
    // memberships back.
    Scene::UpdateScope update(sceneControl->GetScene());
    sceneControl->InsertBricks(bricks);
    for (const Pair<RefPointer<Part>, RefPointer<BrickGroup>>& membership : groupMemberships)
        membership.first->SetGroup(membership.second.Get());
}

} // namespace VARO
