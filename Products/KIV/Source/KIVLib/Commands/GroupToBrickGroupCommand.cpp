/*
 * Groups the view's selected parts under no parent group, and does nothing without a view or a
 * selection.
 */
#include "KIVLib/Commands/GroupToBrickGroupCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

GroupToBrickGroupCommand::GroupToBrickGroupCommand(BrickConnectSceneControl* sceneControl)
    : SelectionCommand(sceneControl)
{
}

void GroupToBrickGroupCommand::Do()
{
    BrickConnectSceneControl* view = GetSceneControl();
    if (!view || view->GetSelection().IsEmpty())
        return;
    // Copied, so the list stays whole if AddGroup changes the selection.
    const BasicArray<RefPointer<Part>> selected = view->GetSelection();
    view->AddGroup(nullptr, selected);
}

} // namespace VARO
