/*
 * Selects everything in the observed view once the current tool is cleared. Both connecting and a
 * change of the bricks lead to UpdateCommandEnable, which needs a view that is not empty.
 */
#include "KIVLib/Commands/SelectAllCommand.h"

#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"

namespace VARO {

SelectAllCommand::SelectAllCommand(BrickConnectSceneControl* sceneControl) : Command(false, false)
{
    if (sceneControl)
        BrickConnectSceneControlObserver::Connect(sceneControl);
}

void SelectAllCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    Command::FinalRelease();
}

void SelectAllCommand::Do()
{
    BrickConnectSceneControl* view = GetSubject();
    if (!view)
        return;
    // Whatever tool was active gives way first, so that it cannot act on the new selection.
    if (BrickConnectSceneManager* sceneManager = view->GetSceneManager())
        sceneManager->SetCurrentTool(nullptr);
    // Also reached when the view has no scene manager; only the tool change is then left out.
    view->SelectAll();
}

void SelectAllCommand::UpdateCommandEnable()
{
    BrickConnectSceneControl* view = GetSubject();
    SetEnable(view && !view->Empty());
}

// Lets a view that already holds bricks enable the command, which is constructed disabled.
void SelectAllCommand::OnConnect(BrickConnectSceneControl*)
{
    UpdateCommandEnable();
}

void SelectAllCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

} // namespace VARO
