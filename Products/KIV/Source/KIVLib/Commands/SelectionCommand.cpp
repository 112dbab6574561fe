/*
 * Ties a command's enabled flag to the building view's selection: read once at construction and
 * from then on set by the view's notices.
 */
#include "KIVLib/Commands/SelectionCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"

namespace VARO {

SelectionCommand::SelectionCommand(BrickConnectSceneControl* sceneControl) : Command(false, false)
{
    if (sceneControl)
        BrickConnectSceneControlObserver::Connect(sceneControl);
    UpdateCommandEnable();
}

void SelectionCommand::FinalRelease()
{
    // Notices stop before the base lets go, so none reaches a half-released command.
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void SelectionCommand::UpdateCommandEnable()
{
    BrickConnectSceneControl* view = GetSceneControl();
    SetEnable(view && !view->GetSelection().IsEmpty());
}

void SelectionCommand::OnSelectionEmptyChanged(bool empty)
{
    SetEnable(!empty);
}

} // namespace VARO
