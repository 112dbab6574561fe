/*
 * Takes a snapshot of a group's parent and contents at construction and hands it to the view's
 * ReGroup on execution.
 */
#include "KIVLib/BuildingView/UndoUnGroup.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

UndoUnGroup::UndoUnGroup(BrickConnectSceneControl* view, BrickGroup* dissolved)
    : sceneControl(view), group(dissolved)
{
    // A null group leaves the snapshot empty, and Execute then does nothing.
    if (!dissolved)
        return;
    parentGroup = dissolved->GetParent();
    parts = dissolved->GetParts();
    childGroups = dissolved->GetGroups();
}

void UndoUnGroup::Execute()
{
    if (sceneControl && group)
        sceneControl->ReGroup(group.Get(), parentGroup.Get(), parts, childGroups);
}

} // namespace VARO
